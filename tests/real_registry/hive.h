// Link states that only a hive file holds, on the real registry: the
// platform's native names of keys, a link's keys in the text format of a
// hive file, and the load of such a file.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace realreg {

// The platform's native name of a path under HKEY_CURRENT_USER:
// \Registry\User\<the user's SID>\path.
std::wstring NativePath(const std::wstring& path);

// The bytes of `text` as a hive file in the platform's text format spells
// them: two hex digits each, separated by commas.
std::string HexBytes(const std::wstring& text);

// A link's keys in that format. `key` is the link's name as the file names
// it (separators doubled; empty for the hive's root). Its link value has
// `type` and points at the native path `target`, unless `withValue` is
// false; each of `ownValues` is a string value holding its own name, and
// each of `ownSubkeys` a subkey of the link's own. Names are ASCII.
struct LinkKeys {
  std::string key;
  std::wstring target;
  DWORD type = REG_LINK;
  bool withValue = true;
  std::vector<std::string> ownValues{};
  std::vector<std::string> ownSubkeys{};
};
std::string LinkKeysText(const LinkKeys& link);

// A hive file in that format holding `keys`.
std::string HiveText(const std::string& keys);

// Loads the hive file of `text` (in that format) at `path`, which must be
// absent, below a key that is there; the platform's status.
LONG LoadHiveText(const std::wstring& path, const std::string& text);

}  // namespace realreg
