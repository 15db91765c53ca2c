// Derives the stand-in's fold exceptions
// (platform/standin/names/fold_exceptions.h) from the table of Wine's
// answers that measure_names.exe printed (wine_names.txt, beside them). The
// native suite checks that the committed exceptions are what it derives
// (fold_exceptions_derive_from_wine_names). From the top of the tree:
//
//   cmake --preset native && cmake --build --preset native --target derive_exceptions
//   cd platform/standin/names &&
//   ../../../build/native/measure/derive_exceptions wine_names.txt > fold_exceptions.h
//
// Each key of the table is named by one unit, or by two units that fold
// alike. The key's fold is the member that ICU's u_tolower maps to itself
// (for a lone unit, the unit itself). The keys must be listed in increasing
// order of their folds: otherwise the order is not Wine's folded order, and
// no table of exceptions can make it so. The exceptions are the units whose
// fold is not their u_tolower.
#include <unicode/uchar.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "measure/names/names_table.h"

namespace {

constexpr long kUnits = 0x10000;

[[noreturn]] void Fail(const std::string& why) {
  std::cerr << "derive_exceptions: " << why << "\n";
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    Fail("usage: derive_exceptions wine_names.txt");
  }
  std::ifstream in(argv[1]);
  if (!in) {
    Fail(std::string("cannot read ") + argv[1]);
  }
  std::vector<long> fold(kUnits, 0);
  long previous = 0;
  const winenames::NamesTable table = winenames::ReadNamesTable(in);
  if (!table.other.empty()) {
    Fail("the stand-in takes every unit as a name, and the table says otherwise: " + table.other.front());
  }
  for (const auto& names : table.keys) {
    std::vector<long> members;
    members.reserve(names.size());
    for (const std::u16string& name : names) {
      members.push_back(name[0]);
    }
    long key = 0;
    for (long unit : members) {
      if (members.size() == 1 || u_tolower(static_cast<UChar32>(unit)) == unit) {
        if (key != 0) {
          Fail("two units of one key lower-case to themselves");
        }
        key = unit;
      }
    }
    if (key == 0) {
      Fail("no unit of a key lower-cases to itself");
    }
    if (key <= previous) {
      Fail("the keys are not listed in the order of their folds");
    }
    previous = key;
    for (long unit : members) {
      if (fold[static_cast<std::size_t>(unit)] != 0) {
        Fail("a unit names two keys");
      }
      fold[static_cast<std::size_t>(unit)] = key;
    }
  }

  std::printf(
      "// Generated from wine_names.txt by measure/names/derive_exceptions.cpp, which says how;\n"
      "// do not edit. The code units that Wine folds otherwise than ICU's\n"
      "// u_tolower, each with the unit it folds to.\n"
      "#pragma once\n"
      "\n"
      "namespace standin::detail {\n"
      "\n"
      "struct FoldException {\n"
      "  char16_t unit;\n"
      "  char16_t folded;\n"
      "};\n"
      "\n"
      "inline constexpr FoldException kFoldExceptions[] = {\n");
  for (long unit = 1; unit < kUnits; ++unit) {
    if (fold[static_cast<std::size_t>(unit)] == 0) {
      if (unit != '\\') {
        Fail("a unit missing from the table");
      }
      continue;
    }
    if (fold[static_cast<std::size_t>(unit)] != u_tolower(static_cast<UChar32>(unit))) {
      char name[128] = "";
      UErrorCode error = U_ZERO_ERROR;
      u_charName(static_cast<UChar32>(unit), U_UNICODE_CHAR_NAME, name, sizeof name, &error);
      std::printf("    {0x%04lX, 0x%04lX},  // %s, which u_tolower makes %04X\n", unit,
                  fold[static_cast<std::size_t>(unit)], U_SUCCESS(error) ? name : "?",
                  static_cast<unsigned>(u_tolower(static_cast<UChar32>(unit))));
    }
  }
  std::printf(
      "};\n"
      "\n"
      "}  // namespace standin::detail\n");
  return 0;
}
