// The name of the link value (kLinkValueName in regtree/walk_facts.h) in
// the suites' strings, for both builds: in UTF-16, as every suite compares
// names, and in ASCII, as a hive file's text spells it.
#pragma once

#include <string>

#include "regtree/walk_facts.h"

namespace support {

// A platform string in the suites' UTF-16, unit for unit.
inline std::u16string FromWide(const WCHAR* text) {
  return std::u16string(text, text + std::char_traits<WCHAR>::length(text));
}

inline const std::u16string kLinkValue = FromWide(kLinkValueName);

// The name is ASCII.
inline std::string LinkValueAscii() { return std::string(kLinkValue.begin(), kLinkValue.end()); }

}  // namespace support
