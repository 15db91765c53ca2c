// The checker itself: a real run passes, and each way of breaking a rule,
// made by hand on a copy of that run, is caught under the right rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/checks.h"
#include "tests/faults/recorded_run.h"
#include "tests/faults/report.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Fault;
using standin::Op;
using support::kTarget;
using support::Under;

// "a" goes, "b\c" is refused; the refusal climbs through "b" and the target.
const TreePlan kTree{{Under(u"a"), Under(u"b\\c")}, {}, {}, {}, {}};
const Fault kRefused{Op::DeleteKey, Under(u"b\\c"), 0, false, STATUS_ACCESS_DENIED};

std::size_t FindLine(const WalkRun& run, const std::string& line) {
  return static_cast<std::size_t>(std::find(run.lines.begin(), run.lines.end(), line) - run.lines.begin());
}

// The n-th (from 0) line equal to `line`.
std::string& NthLine(WalkRun& run, const std::string& line, int n) {
  auto it = run.lines.begin();
  for (;; ++it) {
    it = std::find(it, run.lines.end(), line);
    if (n-- == 0) {
      return *it;
    }
  }
}

std::size_t FindCall(const WalkRun& run, Op op, const std::u16string& path) {
  return static_cast<std::size_t>(
      std::find_if(run.trace.begin(), run.trace.end(), [&](const Call& c) { return c.op == op && c.path == path; }) -
      run.trace.begin());
}

struct Mutation {
  const char* name;
  Rule caught;
  std::function<void(WalkRun& run, World& world)> apply;
};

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
     [](WalkRun& run, World&) {
       run.lines.back() = "RegDelnode() returns 1";
       run.result = TRUE;
     }},
    {"the climb skipped: a parent deleted after its child was refused", Rule::Lines,
     [](WalkRun& run, World&) {
       // "b" is the second level to make its final delete.
       auto last = std::find_if(run.trace.rbegin(), run.trace.rend(),
                                [](const Call& c) { return c.op == Op::DeleteKey && c.path == Under(u"b"); });
       last->status = ERROR_SUCCESS;
       NthLine(run, support::kFinalFailed, 1) = support::kFinalOk;
     }},
    {"a status the call did not return", Rule::Lines,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, kTarget)].status = ERROR_FILE_NOT_FOUND; }},
    {"a key listed although it may be a link", Rule::Lines,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::QueryValue, kTarget)].status = ERROR_SUCCESS; }},
    {"a call below a link", Rule::Outside, [](WalkRun&, World& world) { world.links.push_back(Under(u"b")); }},
    {"a link opened as what it points at", Rule::Outside,
     [](WalkRun& run, World& world) {
       world.links.push_back(Under(u"a"));
       run.trace[FindCall(run, Op::OpenKey, Under(u"a"))].options = 0;
     }},
    {"a delete through a handle opened for reading", Rule::Lines,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, Under(u"a"))].access = KEY_READ; }},
    {"a key outside changed", Rule::Outside,
     [](WalkRun& run, World&) { run.outsideBefore.push_back(u"Software\\Gone"); }},
    {"a key outside changed, and a link made where the walk made no call below it", Rule::Outside,
     [](WalkRun& run, World& world) {
       world.madeLinks.push_back({Under(u"elsewhere"), 1, true});
       run.outsideBefore.push_back(u"Software\\Gone");
     }},
    {"a call on a name no enumeration gave", Rule::Naming,
     [](WalkRun& run, World&) { run.trace[FindCall(run, Op::DeleteKey, Under(u"a"))].path = Under(u"ab"); }},
    {"a call outside the tree", Rule::Naming,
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
    {"a walk that did not end", Rule::Terminates, [](WalkRun& run, World&) { run.finished = false; }},
};

class Checker : public ::testing::TestWithParam<Mutation> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Build(kTree, world_));
    standin::AddFault(kRefused);
    run_ = Execute(world_, Entry::Program, support::BudgetFor(8));
  }
  void TearDown() override { standin::Reset(); }

  World world_;
  WalkRun run_;
};

TEST_F(Checker, RealRunPasses) {
  EXPECT_EQ(run_.result, FALSE);
  EXPECT_TRUE(Check(world_, run_).empty()) << Describe(Check(world_, run_));
}

TEST_P(Checker, CatchesTheBrokenRule) {
  WalkRun run = run_;
  World world = world_;
  GetParam().apply(run, world);
  const auto problems = Check(world, run);
  EXPECT_TRUE(
      std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.rule == GetParam().caught; }))
      << "expected a problem of rule " << RuleName(GetParam().caught) << ", got:\n"
      << Describe(problems);
}

INSTANTIATE_TEST_SUITE_P(Mutations, Checker, ::testing::ValuesIn(kMutations),
                         [](const ::testing::TestParamInfo<Mutation>& mutation) {
                           return TestName(mutation.param.name);
                         });

TEST(CheckerBudget, WalkThatNeverEndsIsStopped) {
  // Another process adds a key after every delete: the walk has no end, and
  // its budget stops it.
  World world;
  ASSERT_TRUE(Build(kTree, world));
  world.concurrent = true;
  int added = 0;
  const WalkRun run = Execute(world, Entry::Worker, support::BudgetFor(8), nullptr, [&](const Call& call) {
    if (call.op == Op::DeleteKey && call.status == STATUS_SUCCESS) {
      standin::CreateKey(HKEY_CURRENT_USER, Under(u"k" + std::u16string(1, static_cast<char16_t>(u'0' + added % 10)) +
                                                  std::u16string(1, static_cast<char16_t>(u'0' + added / 10 % 10))));
      ++added;
    }
  });
  EXPECT_FALSE(run.finished);
  const auto problems = Check(world, run);
  ASSERT_EQ(problems.size(), 1U);
  EXPECT_EQ(problems[0].rule, Rule::Terminates);
  standin::Reset();
}

TEST(CheckerModel, ChainsReachableAndNotAsTheBufferAllows) {
  // Levels up to 250 below the target can enter a one-character child, so a
  // chain 251 deep goes whole and one 252 deep not at all.
  World world;
  world.target = kTarget;
  for (const int depth : {251, 252}) {
    std::vector<std::u16string> tree;
    std::u16string path = kTarget;
    for (int i = 0; i < depth; ++i) {
      path += u"\\c";
      tree.push_back(path);
    }
    const FaultFreeRun model = ModelRunOn(world, true, tree);
    EXPECT_EQ(model.targetLeft, depth != 251) << depth;
    EXPECT_EQ(model.left.size(), depth == 251 ? 0U : tree.size()) << depth;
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
       [](World& w, const std::u16string& k) { w.linkValued = {k}; },
       {m, m + u"\\inner"}},
      {"name holding NUL",
       Under(u"m" + nul + u"x"),
       [](World&, const std::u16string&) {},
       {Under(u"m" + nul + u"x"), Under(u"m" + nul + u"x") + u"\\inner"}},
      {"unreadable key with a subkey",
       m,
       [](World& w, const std::u16string& k) { w.unreadable = {k}; },
       {m, m + u"\\inner"}},
      // Its subkey goes; the key itself stays.
      {"undeletable key", m, [](World& w, const std::u16string& k) { w.undeletable = {k}; }, {m}},
  };
  for (const Row& row : rows) {
    World world;
    world.target = kTarget;
    row.know(world, row.stop);
    const std::vector<std::u16string> tree = {Under(u"a"), row.stop, row.stop + u"\\inner", Under(u"z")};
    std::vector<std::u16string> left = row.left;
    left.push_back(Under(u"z"));
    EXPECT_EQ(ModelRunOn(world, true, tree).left, left) << row.what;
  }
  // Keys that need no reading or listing go: an unreadable leaf, a leaf
  // that carries the link value, a link.
  for (const auto know :
       {+[](World& w) { w.unreadable = {Under(u"m")}; }, +[](World& w) { w.linkValued = {Under(u"m")}; },
        +[](World& w) { w.links = {Under(u"m")}; }}) {
    World world;
    world.target = kTarget;
    know(world);
    EXPECT_TRUE(ModelRunOn(world, true, {Under(u"a"), Under(u"m"), Under(u"z")}).left.empty());
  }
}

}  // namespace
}  // namespace faulttest
