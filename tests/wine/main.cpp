// Entry of the Windows test program: GoogleTest's own flags, then the paths
// of the regdel.exe under test and of the program that runs RegDelnode on a
// path; or, started by a test, the process that toggles a link's value or
// replaces a key while regdel runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/wine/run_regdel.h"

int main(int argc, char** argv) {
  if (winetest::IsHelperCommand(argc, argv)) {
    return winetest::RunHelper(argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s [gtest flags] PATH-OF-regdel.exe PATH-OF-regdelnode_at.exe\n", argv[0]);
    return 2;
  }
  winetest::SetPrograms(argv[1], argv[2]);
  return RUN_ALL_TESTS();
}
