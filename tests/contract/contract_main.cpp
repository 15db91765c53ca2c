// The contract's entry on Windows. It runs GoogleTest, or, given
// --prefix-hives, prints the text of the rows' hive states for the prefix's
// user.reg, which the Wine suite's prefix script writes there before the
// server starts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "tests/contract/builder.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--prefix-hives") == 0) {
    std::fputs(contract::PrefixHives().c_str(), stdout);
    return 0;
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
