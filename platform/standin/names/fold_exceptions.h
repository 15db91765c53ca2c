// Generated from wine_names.txt by measure/names/derive_exceptions.cpp, which says how;
// do not edit. The code units that Wine folds otherwise than ICU's
// u_tolower, each with the unit it folds to.
#pragma once

namespace standin::detail {

struct FoldException {
  char16_t unit;
  char16_t folded;
};

inline constexpr FoldException kFoldExceptions[] = {
    {0x0130, 0x0130},  // LATIN CAPITAL LETTER I WITH DOT ABOVE, which u_tolower makes 0069
    {0x01C5, 0x01C5},  // LATIN CAPITAL LETTER D WITH SMALL LETTER Z WITH CARON, which u_tolower makes 01C6
    {0x01C8, 0x01C8},  // LATIN CAPITAL LETTER L WITH SMALL LETTER J, which u_tolower makes 01C9
    {0x01CB, 0x01CB},  // LATIN CAPITAL LETTER N WITH SMALL LETTER J, which u_tolower makes 01CC
    {0x01F2, 0x01F2},  // LATIN CAPITAL LETTER D WITH SMALL LETTER Z, which u_tolower makes 01F3
    {0x03F4, 0x03F4},  // GREEK CAPITAL THETA SYMBOL, which u_tolower makes 03B8
    {0x1E9E, 0x1E9E},  // LATIN CAPITAL LETTER SHARP S, which u_tolower makes 00DF
    {0x2126, 0x2126},  // OHM SIGN, which u_tolower makes 03C9
    {0x212A, 0x212A},  // KELVIN SIGN, which u_tolower makes 006B
    {0x212B, 0x212B},  // ANGSTROM SIGN, which u_tolower makes 00E5
};

}  // namespace standin::detail
