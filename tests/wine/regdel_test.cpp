// regdel.exe end to end on the platform's real registry: the walk's shared
// cases (tests/support/walk_cases.h), each built beside the keys that must
// survive and run as a child process, and the cases that only a program run
// under Wine makes: command lines, and a second run. The cases whose tree
// takes a hive file are a group of their own. The fixture is in
// fixture.h, the races with another process in races_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/walk_cases.h"
#include "tests/wine/fixture.h"

namespace winetest {
namespace {

using support::WalkCase;

// Whether the case's tree holds a link that only a hive file makes
// (support::LinkPlan::FromHive), which a platform may refuse to load: such
// cases form a group of their own, HiveTest, which runtests.cmd skips where
// the platform loads no hive file.
bool TakesHiveFile(const WalkCase& test) {
  return std::any_of(test.tree.links.begin(), test.tree.links.end(),
                     [](const support::LinkPlan& link) { return link.FromHive(); });
}

std::vector<WalkCase> WithoutHiveFile(const std::vector<WalkCase>& cases) {
  std::vector<WalkCase> kept;
  std::copy_if(cases.begin(), cases.end(), std::back_inserter(kept),
               [](const WalkCase& c) { return !TakesHiveFile(c); });
  return kept;
}

std::vector<WalkCase> HiveFileCases() {
  std::vector<WalkCase> hive;
  for (const auto& cases : {support::ShapeCases(), support::RefusalCases(), support::LinkCases(),
                            support::CraftedCases(), support::PathCases()}) {
    std::copy_if(cases.begin(), cases.end(), std::back_inserter(hive), TakesHiveFile);
  }
  return hive;
}

// The shared cases, in the groups that ctest runs one at a time.
using ShapeTest = SharedCaseTest;
using AccessTest = SharedCaseTest;
using LinkTest = SharedCaseTest;
using CraftedTest = SharedCaseTest;
using PathTest = SharedCaseTest;
using HiveTest = SharedCaseTest;
TEST_P(ShapeTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(AccessTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(LinkTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(CraftedTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(PathTest, DeletesAsTheWalkSays) { Check(GetParam()); }
TEST_P(HiveTest, DeletesAsTheWalkSays) { Check(GetParam()); }
INSTANTIATE_TEST_SUITE_P(Trees, ShapeTest, ::testing::ValuesIn(WithoutHiveFile(support::ShapeCases())), CaseName);
INSTANTIATE_TEST_SUITE_P(Refusals, AccessTest, ::testing::ValuesIn(WithoutHiveFile(support::RefusalCases())), CaseName);
INSTANTIATE_TEST_SUITE_P(Links, LinkTest, ::testing::ValuesIn(WithoutHiveFile(support::LinkCases())), CaseName);
INSTANTIATE_TEST_SUITE_P(Crafted, CraftedTest, ::testing::ValuesIn(WithoutHiveFile(support::CraftedCases())), CaseName);
INSTANTIATE_TEST_SUITE_P(Paths, PathTest, ::testing::ValuesIn(WithoutHiveFile(support::PathCases())), CaseName);
INSTANTIATE_TEST_SUITE_P(HiveFiles, HiveTest, ::testing::ValuesIn(HiveFileCases()), CaseName);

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
