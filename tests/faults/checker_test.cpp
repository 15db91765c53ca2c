// The checker itself: a real run passes, and each way of breaking a rule,
// made by hand on a copy of that run, is caught under the right rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/checks.h"
#include "tests/faults/report.h"
#include "tests/faults/world.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"

namespace faulttest {
namespace {

using standin::Call;

// "a" goes, "b\c" is refused; the refusal climbs through "b" and the target.
const TreePlan kTree = TreePlan().Keys({Under(u"a"), Under(u"b\\c")});
// With this one refusal the walk leaves "b\c", "b" and the target standing and returns FALSE, so
// the run holds a deleted key, a refused key and failed final deletes for the mutations to work
// on.
const Fault kRefused = Fault::On(Op::DeleteKey).At(Under(u"b\\c")).Returning(STATUS_ACCESS_DENIED);

// Index of the first line equal to `line`, or lines.size() when there is none. A caller that
// indexes with the result must know that the line is there.
std::size_t FindLine(const WalkRun& run, const std::string& line) {
  return static_cast<std::size_t>(std::find(run.lines.begin(), run.lines.end(), line) - run.lines.begin());
}

// The n-th (from 0) line equal to `line`.
std::string& NthLine(WalkRun& run, const std::string& line, int n) {
  // The loop has no stop at the end, so the run must hold more than n such lines. With n = 1 the
  // first match only lowers n to 0, ++it steps past it, and the second match is returned.
  auto it = run.lines.begin();
  for (;; ++it) {
    it = std::find(it, run.lines.end(), line);
    if (n-- == 0) {
      return *it;
    }
  }
}

// Index of the first such call, or trace.size() when there is none. A key may be deleted more than
// once in a walk, so this gives the earliest try; the last one needs a search from the back.
std::size_t FindCall(const WalkRun& run, Op op, const std::u16string& path) {
  return static_cast<std::size_t>(
      std::find_if(run.trace.begin(), run.trace.end(), [&](const Call& c) { return c.op == op && c.path == path; }) -
      run.trace.begin());
}

// One way to break a run. `caught` must be among the rules reported; others may be reported beside
// it, since one change can break several.
struct Mutation {
  const char* name;
  Rule caught;
  // Takes the world as well as the run, because some rules are broken by changing what the checker
  // is told of the registry while the trace stays as it was.
  std::function<void(WalkRun& run, World& world)> apply;
};

// GoogleTest finds this by its name and argument types and uses it to show the parameter in its
// output.
void PrintTo(const Mutation& mutation, std::ostream* out) { *out << mutation.name; }

const Mutation kMutations[] = {
    {"a line left out", Rule::Lines, [](WalkRun& run, World&) { run.lines.erase(run.lines.begin() + 3); }},
    {"two lines swapped", Rule::Lines, [](WalkRun& run, World&) { std::swap(run.lines[2], run.lines[3]); }},
    {"a wrong status in a refusal", Rule::Lines,
     [](WalkRun& run, World&) {
       run.lines[FindLine(run, support::FirstRefused(ERROR_ACCESS_DENIED))] = support::FirstRefused(2);
     }},
    {"a line after the result line", Rule::Lines, [](WalkRun& run, World&) { run.lines.push_back("Trying again.."); }},
    {"a result line that disagrees with the last step", Rule::Lines,
     [](WalkRun& run, World&) { run.lines.back() = "RegDelnode() returns 1"; }},
    {"a result that disagrees with the last step", Rule::Result, [](WalkRun& run, World&) { run.result = TRUE; }},
    {"the climb skipped: a parent deleted after its child was refused", Rule::PostOrder,
     [](WalkRun& run, World&) {
       // "b" is the second level to make its final delete.
       auto last = std::find_if(run.trace.rbegin(), run.trace.rend(),
                                [](const Call& c) { return c.op == Op::DeleteKey && c.path == Under(u"b"); });
       last->status = ERROR_SUCCESS;
       NthLine(run, support::kFinalFailed, 1) = support::kFinalOk;
     }},
    {"a line with a status its call did not return", Rule::Lines,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, kTarget)].status = ERROR_FILE_NOT_FOUND; }},
    // The line that says it was listed is the first difference.
    {"a key listed although it may be a link", Rule::Lines,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::QueryValue, kTarget)].status = ERROR_SUCCESS; }},
    {"a call below a link", Rule::Outside,
     [](WalkRun&, World& world) {
       world.plan.links.push_back({Under(u"b"), kOutsideTree});
     }},
    {"a link opened as what it points at", Rule::Outside,
     [](WalkRun& run, World& world) {
       world.plan.links.push_back({Under(u"a"), kOutsideTree});
       run.trace[FindCall(run, Op::OpenKey, Under(u"a"))].options = 0;
     }},
    {"an open not as a link", Rule::Calls,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::OpenKey, Under(u"a"))].options = 0; }},
    {"a delete through a handle opened for reading", Rule::Calls,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, Under(u"a"))].access = KEY_READ; }},
    {"a key outside changed", Rule::Outside,
     [](WalkRun& run, World&) { run.outsideBefore.push_back(u"Software\\Gone"); }},
    {"a key outside changed, and a link made where the walk made no call below it", Rule::Outside,
     [](WalkRun& run, World& world) {
       world.madeLinks.push_back(MadeAboveCalledKey({Under(u"elsewhere"), kOutsideTree}, 1));
       run.outsideBefore.push_back(u"Software\\Gone");
     }},
    {"a call on a name no enumeration gave", Rule::Naming,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, Under(u"a"))].path = Under(u"ab"); }},
    {"a call outside the tree", Rule::Outside,
     [](WalkRun& run, World&) { run.trace.back().path = u"Software\\TestDir2"; }},
    {"a parent deleted before its child", Rule::PostOrder,
     [](WalkRun& run, World&) {
       Call early = run.trace[FindCall(run, Op::DeleteKey, Under(u"a"))];
       early.path = Under(u"b");
       run.trace.insert(run.trace.begin(), early);
     }},
    {"a handle left open", Rule::Handles, [](WalkRun& run, World&) { ++run.handlesAfter; }},
    {"a path not restored", Rule::Buffer, [](WalkRun& run, World&) { run.bufferRestored = false; }},
    {"a write past the buffer", Rule::Buffer, [](WalkRun& run, World&) { run.guardIntact = false; }},
    {"a result that the tree belies", Rule::Truth, [](WalkRun& run, World&) { run.result = TRUE; }},
    {"a result of 0 where another process removed the target before the walk last looked at it", Rule::Truth,
     [](WalkRun& run, World& world) {
       world.concurrent = true;
       world.targetRemovedBefore = run.trace.front().number;
       standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
     }},
    {"a walk that did not end", Rule::Terminates, [](WalkRun& run, World&) { run.finished = false; }},
};

// Each test mutates one real run, which must first have ended and kept the
// rules: a mutation of a broken run tells nothing, and a short one has no
// line or call to mutate.
class Checker : public ::testing::TestWithParam<Mutation> {
 protected:
  // A failed ASSERT here makes GoogleTest skip the test body, so no mutation is applied to a run
  // that is unfit for it.
  void SetUp() override {
    ASSERT_TRUE(Build(kTree, world_));
    standin::AddFault(kRefused);
    run_ = support::RunWalk(Entry::Program, world_.target.c_str(), support::BudgetForRegistry());
    ASSERT_TRUE(run_.finished) << support::StoppedText(run_);
    const auto problems = Check(world_, run_);
    ASSERT_TRUE(problems.empty()) << "the run to mutate breaks the rules:\n" << ProblemsText(problems);
    // The mutations that set the result to TRUE change something only if the real result is FALSE.
    ASSERT_EQ(run_.result, FALSE);
  }
  void TearDown() override { standin::Reset(); }

  World world_;
  WalkRun run_;
};

// A TEST_F on a parameterised fixture has no parameter, so neither this body nor SetUp may call
// GetParam().
TEST_F(Checker, RealRunPasses) {
  EXPECT_TRUE(run_.finished);
  EXPECT_EQ(run_.result, FALSE);
  EXPECT_TRUE(Check(world_, run_).empty()) << ProblemsText(Check(world_, run_));
}

TEST_P(Checker, CatchesTheBrokenRule) {
  WalkRun run = run_;
  World world = world_;
  GetParam().apply(run, world);
  const auto problems = Check(world, run);
  EXPECT_TRUE(
      std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.rule == GetParam().caught; }))
      << "expected a problem of rule " << RuleName(GetParam().caught) << ", got:\n"
      << ProblemsText(problems);
}

TEST_F(Checker, AResultOfZeroStandsWhereAnotherProcessRemovedTheTargetOnceTheWalkLastLookedAtIt) {
  // As before the run's last close: the walk's last delete was refused.
  world_.concurrent = true;
  // The last call is a close, which comes after the last delete. The mutation that dates the same
  // removal at the first call must be caught; this one must pass.
  world_.targetRemovedBefore = run_.trace.back().number;
  ASSERT_EQ(run_.trace.back().op, Op::CloseKey);
  ASSERT_TRUE(standin::RemoveTree(HKEY_CURRENT_USER, kTarget));
  EXPECT_TRUE(Check(world_, run_).empty()) << ProblemsText(Check(world_, run_));
}

INSTANTIATE_TEST_SUITE_P(Mutations, Checker, ::testing::ValuesIn(kMutations),
                         [](const ::testing::TestParamInfo<Mutation>& mutation) {
                           // GoogleTest accepts only letters, digits and underscores in a test
                           // name and wants each name unique, so the plain sentences of the table
                           // have to be converted, and two entries must not share a name.
                           return TestName(mutation.param.name);
                         });

TEST(CheckerBudget, WalkThatNeverEndsIsStopped) {
  // Another process adds a key after every delete: the walk has no end, and
  // its budget stops it.
  World world;
  ASSERT_TRUE(Build(kTree, world));
  world.concurrent = true;
  int added = 0;
  const WalkRun run = support::RunWalk(
      Entry::Worker, world.target.c_str(), support::BudgetForRegistry(), nullptr, [&](const Call& call) {
        // Only a delete that succeeded adds a key, one for each, so the number of keys does not
        // shrink.
        if (call.op == Op::DeleteKey && call.status == STATUS_SUCCESS) {
          // The units digit comes first: 0 gives "k00", 1 gives "k10", 12 gives "k21". After 100
          // keys the names start again at "k00".
          standin::CreateKey(HKEY_CURRENT_USER,
                             Under(u"k" + std::u16string(1, static_cast<char16_t>(u'0' + added % 10)) +
                                   std::u16string(1, static_cast<char16_t>(u'0' + added / 10 % 10))));
          ++added;
        }
      });
  EXPECT_FALSE(run.finished);
  // What it did up to there stays for the report.
  EXPECT_EQ(run.trace.size(), run.budget);
  EXPECT_FALSE(run.lines.empty());
  const auto problems = Check(world, run);
  // The early stop must be the only complaint: what the walk did up to there has to keep the other
  // rules. ASSERT, because the next line reads problems[0].
  ASSERT_EQ(problems.size(), 1U);
  EXPECT_EQ(problems[0].rule, Rule::Terminates);
  standin::Reset();
}

TEST(CheckerModel, ChainsReachableAndNotAsTheBufferAllows) {
  // Levels up to 250 below the target can enter a one-character child, so a
  // chain 251 deep goes whole and one 252 deep not at all.
  const World world;
  for (const int depth : {251, 252}) {
    std::vector<std::u16string> tree;
    std::u16string path = kTarget;
    // Lists the chain parent first, each path longer by "\c". At depth 251 the deepest parent is
    // level 250, which can still enter its child; at 252 it would have to be level 251.
    for (int i = 0; i < depth; ++i) {
      path += u"\\c";
      tree.push_back(path);
    }
    const auto left = PredictLeft(world, tree);
    // No value means that nothing is left, the target included. Otherwise the prediction lists the
    // keys that stay, here all 252.
    EXPECT_EQ(left.has_value(), depth != 251) << depth;
    EXPECT_EQ(left.value_or(std::vector<std::u16string>{}).size(), depth == 251 ? 0U : tree.size()) << depth;
  }
}

TEST(CheckerModel, KeysTheWalkMayNotTouchStopTheirParentsLoop) {
  const std::u16string nul(1, u'\0');
  const std::u16string m = Under(u"m");
  struct Row {
    const char* what;
    std::u16string stop;  // listed after "a", before "z"
    void (*know)(World& world, const std::u16string& stop);
    std::vector<std::u16string> left;  // beside "z"
  };
  const Row rows[] = {
      {"link value on a key with a subkey",
       m,
       [](World& w, const std::u16string& k) { w.plan.linkValued = {k}; },
       {m, m + u"\\inner"}},
      {"name holding NUL",
       Under(u"m" + nul + u"x"),
       [](World&, const std::u16string&) {},
       {Under(u"m" + nul + u"x"), Under(u"m" + nul + u"x") + u"\\inner"}},
      {"unreadable key with a subkey",
       m,
       [](World& w, const std::u16string& k) { w.plan.refuseReads = {k}; },
       {m, m + u"\\inner"}},
      // Its subkey goes; the key itself stays.
      {"undeletable key", m, [](World& w, const std::u16string& k) { w.plan.refuseDelete = {k}; }, {m}},
  };
  for (const Row& row : rows) {
    World world;
    row.know(world, row.stop);
    const std::vector<std::u16string> tree = {Under(u"a"), row.stop, row.stop + u"\\inner", Under(u"z")};
    std::vector<std::u16string> left = row.left;
    left.push_back(Under(u"z"));
    EXPECT_EQ(PredictLeft(world, tree), left) << row.what;
  }
  // Keys that need no reading or listing go, and the target after them: an
  // unreadable leaf, a leaf that carries the link value, a link.
  for (const auto know :
       {+[](World& w) { w.plan.refuseReads = {Under(u"m")}; }, +[](World& w) { w.plan.linkValued = {Under(u"m")}; },
        +[](World& w) {
          w.plan.links = {{Under(u"m"), kOutsideTree}};
        }}) {
    World world;
    know(world);
    EXPECT_EQ(PredictLeft(world, {Under(u"a"), Under(u"m"), Under(u"z")}), std::nullopt);
  }
}

}  // namespace
}  // namespace faulttest
