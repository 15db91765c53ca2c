// Strings at the real registry's boundary.
#include "tests/real_registry/text.h"

#include <windows.h>

namespace realreg {

// Copies unit by unit, so surrogates, even unpaired ones, and embedded NULs pass through
// unchanged.
std::wstring Wide(const std::u16string& text) { return {text.begin(), text.end()}; }

std::u16string Utf16(const std::wstring& text) { return {text.begin(), text.end()}; }

std::string Printable(const std::wstring& text) {
  // WideCharToMultiByte rejects a length of zero, so empty text must return here.
  if (text.empty()) {
    return {};
  }
  std::wstring visible = text;
  for (wchar_t& unit : visible) {
    unit = unit == L'\0' ? L'\u2400' : unit;
  }
  // The first call only measures. With an explicit length no terminator is counted or written, so
  // `size` is exactly the string's length.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, visible.data(), static_cast<int>(visible.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, visible.data(), static_cast<int>(visible.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

}  // namespace realreg
