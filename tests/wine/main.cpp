// Entry of the Windows test program: GoogleTest's own flags, then the paths
// of the regdel.exe under test and of the program that runs RegDelnode on a
// path; or, started by a test, the process that toggles a link's value or
// replaces a key while regdel runs. It runs no case where a key it builds
// (and so removes) is there already: on a user's Windows that key is theirs.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/real_registry/keys.h"
#include "tests/wine/fixture.h"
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
  if (const std::string present = realreg::FirstNotAbsent(winetest::SuiteKeys()); !present.empty()) {
    std::printf("%s: the suite removes the keys it builds, so it runs no case while one of them is there\n",
                present.c_str());
    return 2;
  }
  winetest::SetPrograms(argv[1], argv[2]);
  return RUN_ALL_TESTS();
}
