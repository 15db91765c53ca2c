// Every call of a walk on a few small trees, links of every kind among
// them, made to fail in turn, once or from then on, with each status that
// the platform can return there. Every run is checked against the walk's
// rules and then followed by a fault-free run. Each tree runs under Wine's
// answers, and under every other answer that the platform leaves open and
// that can change what the walk meets there.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/checks.h"
#include "tests/faults/fault_case.h"
#include "tests/faults/report.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"

namespace faulttest {
namespace {

struct TreeCase {
  const char* name;
  TreePlan plan;
};

// A tree under one set of the stand-in's answers.
struct FaultCase {
  TreeCase tree;
  Answers answers;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.tree.name << " under " << AnswersName(c.answers); }

// 30 keys below the target, five deep, names of mixed case, a link on the
// way; the key that carries a link value is listed last at each level on
// its way, so a fault-free run leaves exactly it, its subkey and its
// ancestors.
TreePlan Nested() {
  TreePlan plan;
  for (const char16_t* rest :
       {u"Alpha\\one\\Deep\\deeper\\deepest", u"Alpha\\one\\Deep\\side", u"Alpha\\one\\leaf", u"Alpha\\Two",
        u"Beta\\b1\\b2\\b3\\b4", u"Beta\\B5", u"Beta\\b6\\b7", u"gamma", u"Delta\\d1", u"Delta\\D2\\d3\\d4\\d5",
        u"Delta\\d6", u"Epsilon", u"zeta\\z1\\z2", u"zeta\\zz\\inner"}) {
    plan.keys.push_back(Under(rest));
  }
  plan.links.push_back(LinkPlan{Under(u"zeta\\zlink"), kOutsideTree});
  plan.linkValued.push_back(Under(u"zeta\\zz"));
  return plan;
}

// A link of each kind the walk may meet, the one that refuses its delete
// listed last.
TreePlan Links() {
  return TreePlan()
      .Keys({Under(u"a\\b"), Under(u"z")})
      .Links({LinkPlan{Under(u"a\\toTree"), kOutsideTree},
              LinkPlan{Under(u"a\\toLeafAsString"), kOutsideLeaf}.OfType(REG_SZ),
              LinkPlan{Under(u"dangling"), kNowhere}.OfType(REG_NONE),
              LinkPlan{Under(u"refusesReads"), kOutsideLeaf}.Refuse(KEY_QUERY_VALUE),
              LinkPlan{Under(u"zRefusesDelete"), kOutsideTree}.Refuse(DELETE)});
}

// Keys the user owns that refuse DELETE: under Wine's owner rule each goes
// by path, under Windows' each stops its level. Each sorts first beside its
// sibling under Wine's order only ('_' and '[' fall between the upper and
// the lower case letters).
TreePlan OwnedKeys() {
  return TreePlan()
      .Keys({Under(u"_x"), Under(u"a"), Under(u"[y\\inner"), Under(u"B")})
      .RefuseDeleteUserOwned({Under(u"_x"), Under(u"[y")});
}

const TreeCase kTrees[] = {
    {"Absent", TreePlan()},
    {"Leaf", TreePlan().Keys({kTarget})},
    {"TwoLeaves", TreePlan().Keys({Under(u"a"), Under(u"b")})},
    {"NestedWithLink", Nested()},
    {"LinksOfEveryKind", Links()},
    {"TargetIsALink", TreePlan().Links({LinkPlan{kTarget, kOutsideTree}})},
    // Each refuses the level's open for both rights: a leaf deleted through
    // an open for DELETE alone, and a key listed through one for reading.
    {"KeysRefusingOneRight", TreePlan()
                                 .Keys({Under(u"aNoRead"), Under(u"zNoDelete\\x")})
                                 .RefuseReads({Under(u"aNoRead")})
                                 .RefuseDelete({Under(u"zNoDelete")})},
    {"Chain20", TreePlan().Keys({support::Chain<std::u16string>(20)})},
    {"OwnedKeysRefusingDelete", OwnedKeys()},
};

// Whether the listing order can change what the walk meets on the tree:
// the stand-in lists it otherwise than in Wine's order.
bool ListedOtherwise(const TreePlan& plan, standin::ListingOrder order) {
  std::vector<std::u16string> listed[2];
  for (const bool wines : {true, false}) {
    Answers answers;
    answers.order = wines ? standin::ListingOrder::kWine : order;
    World world;
    if (!Build(plan, world, answers)) {
      return true;  // the case's own set-up reports it
    }
    listed[wines ? 0 : 1] = standin::ListTree(HKEY_CURRENT_USER, kTarget);
  }
  standin::Reset();
  return listed[0] != listed[1];
}

// Whether the owner rule can change what the walk meets on the tree: a key
// the user owns refuses a right.
bool HasOwnedRefusal(const TreePlan& plan) {
  const auto refusals = plan.Refusals();
  return std::any_of(refusals.begin(), refusals.end(),
                     [](const support::Refusal& refusal) { return refusal.owner == support::Owner::kUser; });
}

// Each tree under Wine's answers, and under each other set that can change
// what the walk meets on it; the others would repeat a run already made.
std::vector<FaultCase> Cases() {
  std::vector<FaultCase> cases;
  for (const TreeCase& tree : kTrees) {
    for (const Answers& answers : EveryAnswers()) {
      if ((answers.order == standin::ListingOrder::kWine || ListedOtherwise(tree.plan, answers.order)) &&
          (answers.owner == standin::OwnerRule::kWine || HasOwnedRefusal(tree.plan))) {
        cases.push_back({tree, answers});
      }
    }
  }
  return cases;
}

class SingleFaults : public ::testing::TestWithParam<FaultCase> {
 protected:
  void TearDown() override { standin::Reset(); }
};

TEST_P(SingleFaults, CleanRunKeepsTheRules) {
  for (const Entry entry : {Entry::Program, Entry::Worker}) {
    SCOPED_TRACE(EntryName(entry));
    const CaseResult clean = RunCase(GetParam().tree.plan, {}, entry, GetParam().answers);
    ASSERT_TRUE(clean.problems.empty()) << ProblemsText(clean.problems);
  }
}

TEST_P(SingleFaults, EachCallFailingOnceOrFromThenOnKeepsTheRules) {
  const TreePlan& plan = GetParam().tree.plan;
  const Answers& answers = GetParam().answers;
  const CaseResult clean = RunCase(plan, {}, Entry::Worker, answers);
  ASSERT_TRUE(clean.problems.empty()) << ProblemsText(clean.problems);
  const std::vector<standin::Call> calls = clean.run.trace;
  ASSERT_FALSE(calls.empty());

  FailureLog log;
  for (std::uint64_t k = 1; k <= calls.size(); ++k) {
    const Op op = calls[k - 1].op;
    for (const LONG status : StatusesOf(op)) {
      for (const bool once : {true, false}) {
        // Each fault runs through one entry, the two taking turns: they
        // differ only in what they let the checker see.
        const Entry entry = (k % 2 == 0) == once ? Entry::Program : Entry::Worker;
        const Fault fromThenOn = Fault::On(op).FromCall(k).Returning(status);
        const Fault fault = once ? fromThenOn.Once() : fromThenOn;
        CaseResult result = RunCase(plan, {fault}, entry, answers);
        // The calls before k are those of the clean run, so the k-th is the
        // one the fault was meant for.
        const auto& trace = result.run.trace;
        if (trace.size() < k || trace[k - 1].op != op || !trace[k - 1].injected) {
          result.problems.push_back({Rule::Setup, "the fault did not land on call " + std::to_string(k)});
        }
        if (!log.Add(std::string(GetParam().tree.name) + " under " + AnswersName(answers) + ", " + EntryName(entry) +
                         ": " + FaultText(fault),
                     result.problems)) {
          return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, SingleFaults, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FaultCase>& c) {
                           return std::string(c.param.tree.name) + "_" + AnswersName(c.param.answers);
                         });

TEST(SingleFaultTrees, FaultFreeRunLeavesOnlyTheKeyItWillNotListAndItsAncestors) {
  // The prediction the second runs are checked against, on the one tree
  // where its answer is plain.
  World world;
  ASSERT_TRUE(Build(Nested(), world));
  const std::vector<std::u16string> expected = {Under(u"zeta"), Under(u"zeta\\zz"), Under(u"zeta\\zz\\inner")};
  const std::vector<std::u16string> tree = standin::ListTree(HKEY_CURRENT_USER, kTarget);
  const WalkRun run = support::RunWalk(Entry::Program, world.target.c_str(), support::BudgetForRegistry());
  // A run that parts from the rules is told once, by the check.
  ASSERT_TRUE(Check(world, run).empty()) << ProblemsText(Check(world, run));
  const auto predicted = PredictLeft(world, tree);
  EXPECT_TRUE(predicted.has_value());
  EXPECT_EQ(predicted, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, kTarget), expected);
  standin::Reset();
}

TEST(SingleFaultTrees, FaultFreeRunOfOwnedKeysLeavesWhatTheOrderAndTheOwnerRuleGive) {
  // Under Wine's owner rule every key goes; under Windows' the first key
  // that refuses DELETE stops its level, and the order says which that is.
  const std::u16string x = Under(u"_x");
  const std::u16string y = Under(u"[y");
  const std::u16string inner = Under(u"[y\\inner");
  const std::u16string a = Under(u"a");
  const std::u16string b = Under(u"B");
  using standin::ListingOrder;
  using standin::OwnerRule;
  const struct {
    ListingOrder order;
    OwnerRule owner;
    std::vector<std::u16string> left;  // as ListTree gives it, in listed order
  } rows[] = {
      {ListingOrder::kWine, OwnerRule::kWine, {}},
      {ListingOrder::kUpperCase, OwnerRule::kWine, {}},
      {ListingOrder::kReversed, OwnerRule::kWine, {}},
      // Listed [y, _x, a, B: "[y" loses its subkey and stops the target.
      {ListingOrder::kWine, OwnerRule::kWindows, {y, x, a, b}},
      // Listed a, B, [y, _x.
      {ListingOrder::kUpperCase, OwnerRule::kWindows, {y, x}},
      // Listed B, a, _x, [y: "_x" stops the target before "[y" is reached.
      {ListingOrder::kReversed, OwnerRule::kWindows, {x, y, inner}},
  };
  for (const auto& row : rows) {
    Answers answers;
    answers.order = row.order;
    answers.owner = row.owner;
    SCOPED_TRACE(AnswersName(answers));
    World world;
    ASSERT_TRUE(Build(OwnedKeys(), world, answers));
    const auto predicted = PredictLeft(world, standin::ListTree(HKEY_CURRENT_USER, kTarget));
    const WalkRun run = support::RunWalk(Entry::Program, world.target.c_str(), support::BudgetForRegistry());
    ASSERT_TRUE(Check(world, run).empty()) << ProblemsText(Check(world, run));
    EXPECT_EQ(run.result, row.left.empty() ? TRUE : FALSE);
    EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, kTarget), !row.left.empty());
    EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, kTarget), row.left);
    EXPECT_EQ(predicted.has_value(), !row.left.empty());
    EXPECT_EQ(predicted.value_or(std::vector<std::u16string>{}), row.left);
  }
  standin::Reset();
}

}  // namespace
}  // namespace faulttest
