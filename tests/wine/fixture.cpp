// The Wine suite's fixture.
#include "tests/wine/fixture.h"

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/model.h"
#include "tests/support/paths.h"
#include "tests/support/walker.h"
#include "tests/wine/expected_run.h"
#include "tests/wine/run_regdel.h"

namespace winetest {
namespace {

// Runs one walk case on the real registry and compares the outcome with two predictions: the
// case's own and, for the fixed target, the walk worked out from the tree read back. Check builds
// the plan, records the target and its surroundings, restricts security last, runs the program,
// and lifts the restrictions before it reads again. The saved descriptors pass from RefuseAll to
// RestoreSecurity through saved_, so TearDown can still undo them when a Check stops early.
const std::wstring kSoftware = L"Software";

// Where the run's lines part from the walk predicted on its tree, or else
// from the case's literal lines, as one report; empty where all three agree.
std::string Parting(const std::vector<std::string>& run, const std::vector<std::string>& literal,
                    const std::optional<Expected>& predicted) {
  if (predicted) {
    if (const auto i = support::FirstDifference(run, predicted->lines)) {
      const std::string rules = support::LinePartingText(
          run, predicted->lines, *i, *i < predicted->why.size() ? predicted->why[*i] : support::Why());
      const std::string literalPart = support::LinesPartText(run, literal);
      return rules + (literalPart.empty()           ? "\n  the case's lines are the run's"
                      : literal == predicted->lines ? "\n  the case's lines are the rules'"
                                                    : "\n  and " + literalPart);
    }
  }
  const std::string literalPart = support::LinesPartText(run, literal);
  if (literalPart.empty()) {
    return {};
  }
  return literalPart + (predicted ? "\n  the walk predicted by tests/support/walker.h gives the run's lines: the "
                                    "case is stale, or the rules and regtree/regdelnode.cpp alike"
                                  : std::string("\n  ") + support::kWhereToLook);
}

}  // namespace

const std::wstring kTarget = support::TargetPath<std::wstring>();

std::vector<std::string> Outside() {
  // A line belongs to a key only where the key's text ends at a boundary: the end of the line, a
  // space before a link or value, or a backslash before a subkey. So `Software\Wine\Debug` is
  // within `Software\Wine`, but `Software\WineX` is not.
  const auto within = [](const std::string& line, const std::string& key) {
    return line.compare(0, key.size(), key) == 0 &&
           (line.size() == key.size() || line[key.size()] == ' ' || line[key.size()] == '\\');
  };
  const std::string target = Printable(kTarget);
  // Wine's own processes (the menu builder that a new prefix starts, say)
  // write their bookkeeping there whenever they run.
  const std::string wine = Printable(kSoftware + L"\\Wine");
  std::vector<std::string> lines;
  for (std::string& line : TreeLines(ReadTree(kSoftware), kSoftware)) {
    if (!within(line, target) && !within(line, wine)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

std::vector<std::wstring> SuiteKeys() {
  std::vector<std::wstring> paths = {kTarget};
  for (const std::wstring& sentinel : support::SentinelPaths<std::wstring>()) {
    paths.push_back(sentinel);
  }
  for (const std::wstring& path :
       {support::OutsideTree<std::wstring>(), support::OutsideLeaf<std::wstring>(), support::Nowhere<std::wstring>()}) {
    paths.push_back(path);
  }
  return paths;
}

void RemoveAll() {
  for (const std::wstring& path : SuiteKeys()) {
    RemoveTree(path);
  }
}

std::string CaseName(const ::testing::TestParamInfo<support::WalkCase>& info) { return info.param.name; }

void RegdelTest::SetUp() {
  RemoveAll();
  // RemoveTree reports with EXPECT, which does not stop a test. This turns such a failure into a
  // fatal one, so the test body does not run on leftovers.
  ASSERT_FALSE(HasFailure()) << "cannot prepare the registry";
}

void RegdelTest::TearDown() {
  RestoreSecurity();
  RemoveAll();
}

void RegdelTest::RestoreSecurity() {
  // Goes from last to first, so a key restricted twice ends with the descriptor saved first, its
  // original one. Emptying the list makes a second call, from TearDown, do nothing.
  while (!saved_.empty()) {
    Restore(saved_.back());
    saved_.pop_back();
  }
}

void RegdelTest::Check(const support::WalkCase& test, const std::wstring& arguments, const Toggle* toggle) {
  const support::TreePlan plan = support::AroundTheTarget(test.tree);
  ASSERT_NO_FATAL_FAILURE(BuildTree(plan));
  const std::optional<Key> before = ReadTree(kTarget);
  const std::vector<std::string> outsideBefore = Outside();
  saved_ = RefuseAll(plan);
  ASSERT_FALSE(HasFailure()) << "cannot build the tree";

  Output run;
  if (!test.path.empty()) {
    run = RunRegdelnodeAt(Wide(test.path));
  } else if (toggle != nullptr) {
    HelperProcess toggler(HelperMode::kToggleLink, toggle->link, NativePath(toggle->leadsTo));
    run = RunRegdel(arguments);
    std::string report;
    EXPECT_TRUE(toggler.Stop(report)) << "the toggling process: " << report;
    std::printf("the toggling process: %s\n", report.c_str());
  } else {
    run = RunRegdel(arguments);
  }
  RestoreSecurity();
  EXPECT_FALSE(run.runaway) << "the program printed without end and was stopped";

  EXPECT_EQ(run.exitCode, 0u);
  std::vector<std::string> lines = test.lines;
  lines.push_back(support::ResultLine(test.end.result));
  // The walk predicted on the tree read back, where the program deletes its
  // fixed target.
  std::optional<Expected> expected;
  if (test.path.empty()) {
    expected = ExpectedRun(before, kTarget, plan.Refusals());
  }
  // One report where the lines part: what the run left follows from them.
  if (const std::string parting = Parting(run.lines, lines, expected); !parting.empty()) {
    ADD_FAILURE() << parting;
    return;
  }
  EXPECT_TRUE(run.badEnds.empty()) << "lines without CR LF, the first: " << run.badEnds.front();
  const std::optional<Key> after = ReadTree(kTarget);
  EXPECT_EQ(run.lines.empty() ? std::string() : run.lines.back(), support::ResultLine(after ? 0 : 1))
      << "the result line does not tell whether the target is gone";
  EXPECT_EQ(after.has_value(), test.end.left.has_value()) << "whether the target is left";
  if (after && test.end.left) {
    EXPECT_EQ(support::PathsBelow(ModelOf(*after, kTarget, {}), Utf16(kTarget)), *test.end.left)
        << "what is left below the target";
  }
  const std::vector<std::string> none;
  if (expected) {
    EXPECT_EQ(Changes(TreeLines(expected->left, kTarget), TreeLines(after, kTarget)), none)
        << "what is left of the target, against " << support::kPredictedBy;
  } else if (test.end.left && test.end.left->size() + 1 == TreeLines(before, kTarget).size()) {
    EXPECT_EQ(Changes(TreeLines(before, kTarget), TreeLines(after, kTarget)), none) << "the target, left whole";
  }
  EXPECT_EQ(Changes(outsideBefore, Outside()), none) << "what is outside the target";
}

}  // namespace winetest

namespace support {
void PrintTo(const WalkCase& test, std::ostream* out) { *out << test.name; }
}  // namespace support
