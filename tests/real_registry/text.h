// Strings at the real registry's boundary: the suites' UTF-16 and the
// platform's wide strings, unit for unit, and wide text made printable.
#pragma once

#include <string>

namespace realreg {

std::wstring Wide(const std::u16string& text);
std::u16string Utf16(const std::wstring& text);

// UTF-8 to print, with NUL units shown as U+2400, a character no key here
// has.
std::string Printable(const std::wstring& text);

}  // namespace realreg
