// regdel.exe end to end on the platform's real registry: the walk's shared
// cases (tests/support/walk_cases.h), each built beside the keys that must
// survive and run as a child process, and the cases that only a program run
// under Wine makes: command lines, and a second run. The fixture is in
// fixture.h, the races with another process in races_test.cpp.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/walk_cases.h"
#include "tests/wine/fixture.h"

namespace winetest {
namespace {

using support::WalkCase;

// The shared cases, in the groups that ctest runs one at a time.
using ShapeTest = SharedCaseTest;
using AccessTest = SharedCaseTest;
using LinkTest = SharedCaseTest;
using CraftedTest = SharedCaseTest;
using PathTest = SharedCaseTest;
TEST_P(ShapeTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(AccessTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(LinkTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(CraftedTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(PathTest, DeletesAsTheWalkSays) { Check(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Trees, ShapeTest, ::testing::ValuesIn(support::ShapeCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Refusals, AccessTest, ::testing::ValuesIn(support::RefusalCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(support::LinkCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Crafted, CraftedTest, ::testing::ValuesIn(support::CraftedCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(support::PathCases()), CaseName);

// A small tree: a (b), c.
WalkCase Small() {
  return {"Small", support::TreePlan().Keys({support::Under(u"a\\b"), support::Under(u"c")}),
          support::Joined({support::Entered(),
                           support::Entered(),
                           {support::kFirstDeleted, support::kClosed, support::kFinalOk, support::kFirstDeleted,
                            support::kClosed, support::kFinalOk}}),
          support::Gone()};
}

// The command line is ignored, whatever it names.
struct CommandLine {
  const char* name = "";
  const wchar_t* arguments = L"";
};

class ArgumentsTest : public RegdelTest, public ::testing::WithParamInterface<CommandLine> {};
TEST_P(ArgumentsTest, AreIgnored) { Check(Small(), GetParam().arguments); }

INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentsTest,
                         ::testing::Values(CommandLine{"Help", L"--help"}, CommandLine{"Words", L"a b c"},
                                           CommandLine{"KeyBeside", L"Software\\TestDir2 /f"},
                                           CommandLine{"RootAndHive", L"HKCU\\Software /s"},
                                           CommandLine{"QuotedEmpty", L"\"\""}),
                         [](const ::testing::TestParamInfo<CommandLine>& row) { return row.param.name; });

using RepeatTest = RegdelTest;

TEST_F(RepeatTest, SecondRunFindsNothing) {
  Check(Small());
  Check({"Absent",
         {},
         {support::FirstRefused(ERROR_FILE_NOT_FOUND), support::kTrying, support::kNotFound},
         support::Gone()});
}

}  // namespace
}  // namespace winetest
