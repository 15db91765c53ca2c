// Every call of a walk on a few small trees failing in turn, once or from
// then on, with each status the platform can return there; every run checked
// against the walk's rules, then followed by a fault-free run.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/fault_case.h"
#include "tests/faults/report.h"
#include "tests/faults/rules.h"
#include "tests/support/paths.h"
#include "tests/support/standin_walk.h"

namespace faulttest {
namespace {

using standin::Fault;
using standin::Op;
using support::kTarget;
using support::Under;

struct TreeCase {
  const char* name;
  TreeSpec spec;
};

void PrintTo(const TreeCase& tree, std::ostream* out) { *out << tree.name; }

// 29 keys below the target, five deep, names of mixed case; the link is
// listed last at each level on its way, so a fault-free run leaves exactly
// it and its ancestors.
TreeSpec Nested() {
  TreeSpec spec;
  for (const char16_t* rest : {u"Alpha\\one\\Deep\\deeper\\deepest", u"Alpha\\one\\Deep\\side", u"Alpha\\one\\leaf",
                               u"Alpha\\Two", u"Beta\\b1\\b2\\b3\\b4", u"Beta\\B5", u"Beta\\b6\\b7", u"gamma",
                               u"Delta\\d1", u"Delta\\D2\\d3\\d4\\d5", u"Delta\\d6", u"Epsilon", u"zeta\\z1\\z2"}) {
    spec.keys.push_back(Under(rest));
  }
  spec.links.push_back({Under(u"zeta\\zlink"), kOutsideTree});
  return spec;
}

TreeSpec Chain(int depth) { return TreeSpec{{support::Chain<std::u16string>(depth)}, {}, {}, {}}; }

const TreeCase kTrees[] = {
    {"Absent", TreeSpec{}},
    {"Leaf", TreeSpec{{kTarget}, {}, {}, {}}},
    {"TwoLeaves", TreeSpec{{Under(u"a"), Under(u"b")}, {}, {}, {}}},
    {"NestedWithLink", Nested()},
    {"Chain20", Chain(20)},
};

class SingleFaults : public ::testing::TestWithParam<TreeCase> {
 protected:
  void TearDown() override { standin::Reset(); }
};

TEST_P(SingleFaults, CleanRunKeepsTheRules) {
  for (const Entry entry : {Entry::Program, Entry::Worker}) {
    SCOPED_TRACE(EntryName(entry));
    const CaseResult clean = RunCase(GetParam().spec, {}, entry);
    EXPECT_TRUE(clean.problems.empty()) << Describe(clean.problems);
    EXPECT_FALSE(clean.followedLink);
  }
}

TEST_P(SingleFaults, EachCallFailingOnceOrFromThenOnKeepsTheRules) {
  const TreeSpec& spec = GetParam().spec;
  const CaseResult clean = RunCase(spec, {}, Entry::Worker);
  ASSERT_TRUE(clean.problems.empty()) << Describe(clean.problems);
  const std::vector<standin::Call> calls = clean.run.trace;
  ASSERT_FALSE(calls.empty());

  FailureLog log;
  int followed = 0;
  for (std::uint64_t k = 1; k <= calls.size(); ++k) {
    const Op op = calls[k - 1].op;
    for (const LONG status : StatusesOf(op)) {
      for (const bool once : {true, false}) {
        // Each fault runs through one entry, the two taking turns: they
        // differ only in what they let the checker see.
        const Entry entry = (k % 2 == 0) == once ? Entry::Program : Entry::Worker;
        const Fault fault{op, std::nullopt, k, once, status};
        CaseResult result = RunCase(spec, {fault}, entry);
        // The calls before k are those of the clean run, so the k-th is the
        // one the fault was meant for.
        const auto& trace = result.run.trace;
        if (trace.size() < k || trace[k - 1].op != op || !trace[k - 1].injected) {
          result.problems.push_back({Rule::Setup, "the fault did not land on call " + std::to_string(k)});
        }
        log.Add(std::string(GetParam().name) + ", " + EntryName(entry) + ": " + FaultText(fault), result.problems);
        followed += result.followedLink ? 1 : 0;
      }
    }
  }
  // Runs whose fault hit the check of a link, so the walk went on as with an
  // ordinary key and followed it.
  RecordProperty("runs_that_followed_a_link", followed);
}

INSTANTIATE_TEST_SUITE_P(Trees, SingleFaults, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& tree) { return std::string(tree.param.name); });

TEST(SingleFaultTrees, FaultFreeRunLeavesOnlyTheLinkAndItsAncestors) {
  // The model the second runs are checked against, on the one tree where
  // its answer is plain.
  World world;
  ASSERT_TRUE(Build(Nested(), world));
  const std::vector<std::u16string> expected = {Under(u"zeta"), Under(u"zeta\\zlink")};
  const FaultFreeRun model = ModelRunOn(world, true, standin::ListTree(HKEY_CURRENT_USER, kTarget));
  EXPECT_TRUE(model.targetLeft);
  EXPECT_EQ(model.left, expected);
  const WalkRun run = Execute(world, Entry::Program, BudgetFor(32));
  EXPECT_TRUE(Check(world, run).empty()) << Describe(Check(world, run));
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, kTarget), expected);
  standin::Reset();
}

}  // namespace
}  // namespace faulttest
