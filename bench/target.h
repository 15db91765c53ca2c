// The key below HKEY_CURRENT_USER that the benchmarks build their trees under
// and delete: its one home. The programs in bench/ and bench/win/ take it from
// here, and the scripts ask build_tree.exe for it ("build_tree.exe target"),
// so that no script spells it out.
#pragma once

#include <array>
#include <cstddef>

namespace bench {

inline constexpr char kTargetText[] = "Software\\TestDir";

// The target in a string of the character type a program's registry calls
// take: wchar_t on Windows, char16_t on the stand-in.
template <class Char>
constexpr std::array<Char, sizeof kTargetText> TargetOf() {
  std::array<Char, sizeof kTargetText> text{};
  for (std::size_t i = 0; i < sizeof kTargetText; ++i) {
    text[i] = static_cast<Char>(kTargetText[i]);
  }
  return text;
}

}  // namespace bench
