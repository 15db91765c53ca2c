// The key below HKEY_CURRENT_USER that the benchmarks build their trees under
// and delete: its one home. The programs in bench/ and bench/win/ take it from
// here, and the scripts ask build_tree.exe for it ("build_tree.exe target"),
// so that no script spells it out. The step-cost programs' scratch keys are
// named after it, beside it.
#pragma once

#include <array>
#include <cstddef>

namespace bench {

inline constexpr char kTargetText[] = "Software\\TestDir";

// The target's path with `suffix` appended, in a string of the character
// type a program's registry calls take (wchar_t on Windows, char16_t on the
// stand-in): "" gives the target itself, "OpCost" a scratch key beside it.
template <class Char, std::size_t N>
constexpr std::array<Char, sizeof kTargetText - 1 + N> TargetWith(const char (&suffix)[N]) {
  std::array<Char, sizeof kTargetText - 1 + N> text{};
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < sizeof kTargetText; ++i) {
    text[at++] = static_cast<Char>(kTargetText[i]);
  }
  for (std::size_t i = 0; i < N; ++i) {
    text[at++] = static_cast<Char>(suffix[i]);
  }
  return text;
}

template <class Char>
constexpr std::array<Char, sizeof kTargetText> TargetOf() {
  return TargetWith<Char>("");
}

}  // namespace bench
