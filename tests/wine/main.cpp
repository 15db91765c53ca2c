// Entry of the Windows test program: GoogleTest's own flags, then the path
// of the regdel.exe under test; or, started by a test, the process that
// toggles a link's value or replaces a key while regdel runs.
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/wine/run_regdel.h"

int main(int argc, char** argv) {
  if (winetest::IsHelperCommand(argc, argv)) {
    return winetest::RunHelper(argv);
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s [gtest flags] PATH-OF-regdel.exe\n", argv[0]);
    return 2;
  }
  winetest::SetProgram(argv[1]);
  return RUN_ALL_TESTS();
}
