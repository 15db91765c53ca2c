// The walk on names that no hive holds and only the stand-in builds: an
// empty name, and one holding a separator. Wine's registry opens the parent
// for an empty name and refuses one with a separator, so these rows run on
// the stand-in alone; the crafted trees both registries build are shared
// (tests/support/walk_cases.h). Rows of the walk's tables, run by their one
// test body (walk_test.cpp): the lines, the result and what is left; every
// row also checks that no call names a key the registry did not list and
// that nothing outside the target changed.
#include <string>

#include "tests/native/walk_fixture.h"
#include "tests/support/standin_tree.h"
#include "tests/support/walk_cases.h"

namespace walktest {
namespace {

using support::StopsAtTarget;

const StandinCase kNamesNoHiveHolds[] = {
    {"EmptyName",
     [] {
       Keys({Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u""));
     },
     StopsAtTarget(0), Stays({Under(u""), Under(u"z")})},
    // As a path it would name x's subkey y instead.
    {"NameHoldingASeparator",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u"x\\y"));
     },
     StopsAtTarget(1), Stays({Under(u"x\\y"), Under(u"z")})},
};

INSTANTIATE_TEST_SUITE_P(NamesNoHiveHolds, WalkCaseTest, ::testing::ValuesIn(kNamesNoHiveHolds), StandinCaseName);

}  // namespace
}  // namespace walktest
