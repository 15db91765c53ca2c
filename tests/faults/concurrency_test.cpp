// Another process changing the tree while the walk runs. At every call of
// a walk in turn, it removes a key, adds keys, removes the whole target,
// puts back a key just deleted, or turns a key into a link. The walk must
// end and keep its rules, and its result must tell what is left. It must
// never reach behind a link, except where a key above the one that a call
// names became a link, since every call names its key by its path from the
// root. Each case runs under every answer that the stand-in gives where the
// platform leaves the answer open.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/faults/checks.h"
#include "tests/faults/fault_case.h"
#include "tests/faults/report.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"

namespace faulttest {
namespace {

using standin::Call;
using support::When;

// Two keys the user owns refuse DELETE, one with a subkey and a leaf: the
// walk deletes them by path under Wine's owner rule, and cannot under
// Windows', where in every order three keys go before one refuses. "_i"
// comes before its sibling "h" in Wine's order only.
const TreePlan kTree =
    TreePlan()
        .Keys({Under(u"a"), Under(u"b\\c"), Under(u"b\\d\\e"), Under(u"f"), Under(u"g\\h"), Under(u"g\\_i")})
        .RefuseDeleteUserOwned({Under(u"b\\d"), Under(u"f")});

// Outside, the names found below the tree's inner keys: a path that runs
// through a link to it names keys that are there.
const std::u16string kMirror = u"Software\\Mirror";
const std::u16string kMirrorKeys[] = {kMirror + u"\\c", kMirror + u"\\d\\e", kMirror + u"\\h", kMirror + u"\\_i"};

// What the other process does when the walk reaches call `k`; false where
// it finds nothing to do there. It tells the world of a key it turned into
// a link on the walk's path.
struct Actor {
  const char* name;
  When when;
  std::function<bool(const Call& call, World& world)> act;
};

void PrintTo(const Actor& actor, std::ostream* out) { *out << actor.name; }

std::u16string FlippedCase(std::u16string name) {
  for (char16_t& c : name) {
    if (c >= u'a' && c <= u'z') {
      c = static_cast<char16_t>(c - u'a' + u'A');
    } else if (c >= u'A' && c <= u'Z') {
      c = static_cast<char16_t>(c - u'A' + u'a');
    }
  }
  return name;
}

bool DeletedBelowTarget(const Call& call) {
  return call.op == Op::DeleteKey && call.status == ERROR_SUCCESS && call.path != kTarget;
}

// The key above the one the call names, when that is below the target.
std::u16string ParentBelowTarget(const Call& call) {
  const std::size_t cut = call.path.rfind(u'\\');
  const std::u16string parent = cut == std::u16string::npos ? std::u16string() : call.path.substr(0, cut);
  return support::Below(parent, kTarget) ? parent : std::u16string();
}

// The world forgets what it knew of a key that went, and of the keys below
// it: a key made at its path is a new one. True, to chain.
bool Removed(const std::u16string& path, World& world) {
  world.Removed(path);
  return true;
}

bool Remove(const std::u16string& path, World& world) {
  return standin::RemoveTree(HKEY_CURRENT_USER, path) && Removed(path, world);
}

bool ReplaceByLink(const LinkPlan& link, World& world) {
  return Remove(link.path, world) && standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to);
}

const Actor kActors[] = {
    {"removes the key the call names", When::kBeforeTheCall,
     [](const Call& call, World& world) { return call.path != kTarget && Remove(call.path, world); }},
    {"adds keys under the key the call names", When::kBeforeTheCall,
     [](const Call& call, World&) {
       return standin::KeyExists(HKEY_CURRENT_USER, call.path) &&
              standin::CreateKey(HKEY_CURRENT_USER, call.path + u"\\late\\later");
     }},
    {"puts back the key just deleted", When::kAfterIt,
     [](const Call& call, World& world) {
       return DeletedBelowTarget(call) && Removed(call.path, world) && standin::CreateKey(HKEY_CURRENT_USER, call.path);
     }},
    {"puts back the key just deleted, in other case", When::kAfterIt,
     [](const Call& call, World& world) {
       const std::size_t cut = call.path.rfind(u'\\');
       return DeletedBelowTarget(call) && Removed(call.path, world) &&
              standin::CreateKey(HKEY_CURRENT_USER,
                                 call.path.substr(0, cut + 1) + FlippedCase(call.path.substr(cut + 1)));
     }},
    {"removes the whole target", When::kBeforeTheCall,
     [](const Call& call, World& world) {
       if (!Remove(kTarget, world)) {
         return false;
       }
       world.targetRemovedBefore = call.number;
       return true;
     }},
    // Opened and deleted as itself, the new link leads nowhere the walk goes.
    {"turns the key the call names into a link", When::kBeforeTheCall,
     [](const Call& call, World& world) {
       const LinkPlan link{call.path, kOutsideTree};
       if (call.path == kTarget || !ReplaceByLink(link, world)) {
         return false;
       }
       world.madeLinks.push_back(MadeAtCalledKey(link, call.number));
       return true;
     }},
    // The one change that leads the walk outside: its later calls name keys
    // below the new link, which the platform follows.
    {"turns the key above the one the call names into a link", When::kBeforeTheCall,
     [](const Call& call, World& world) {
       const LinkPlan link{ParentBelowTarget(call), kMirror};
       if (link.path.empty() || !ReplaceByLink(link, world)) {
         return false;
       }
       world.madeLinks.push_back(MadeAboveCalledKey(link, call.number));
       return true;
     }},
};

// What a run with the actor broke, and whether the actor found anything to
// do.
struct ActorRun {
  std::vector<Problem> problems;
  bool acted = false;
};

bool BuildWithMirror(World& world, const Answers& answers) {
  if (!Build(kTree, world, answers)) {
    return false;
  }
  for (const auto& path : kMirrorKeys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  return true;
}

// One walk with the actor at call k, checked, then a fault-free run.
ActorRun RunWithActor(const Actor& actor, const Answers& answers, std::uint64_t k, Entry entry) {
  ActorRun out;
  World world;
  if (!BuildWithMirror(world, answers)) {
    out.problems.push_back({Rule::Setup, "the stand-in refused to build the tree"});
    return out;
  }
  world.concurrent = true;
  const standin::CallHook hook = [&actor, &out, &world, k](const Call& call) {
    if (call.number == k) {
      out.acted = actor.act(call, world);
    }
  };
  // Sized to the whole registry, which has room for the keys the actor adds.
  const WalkRun run = support::RunWalk(entry, world.target.c_str(), support::BudgetForRegistry(),
                                       actor.when == When::kBeforeTheCall ? hook : nullptr,
                                       actor.when == When::kAfterIt ? hook : nullptr);
  out.problems = Check(world, run);
  if (run.finished) {
    // Nobody changes the tree now: a link made meanwhile is one like any
    // other, which the second run must delete as itself.
    world.concurrent = false;
    for (const auto& made : world.madeLinks) {
      world.plan.links.push_back(made.link);
    }
    world.madeLinks.clear();
    world.targetRemovedBefore = 0;
    auto second = CheckSecondRun(world, entry);
    out.problems.insert(out.problems.end(), second.begin(), second.end());
  }
  return out;
}

std::uint64_t CleanCalls(const Answers& answers) {
  World world;
  EXPECT_TRUE(BuildWithMirror(world, answers));
  const WalkRun run = support::RunWalk(Entry::Worker, world.target.c_str(), support::BudgetForRegistry());
  EXPECT_TRUE(Check(world, run).empty()) << ProblemsText(Check(world, run));
  return run.trace.size();
}

class OtherProcess : public ::testing::TestWithParam<std::tuple<Actor, Answers>> {
 protected:
  void TearDown() override { standin::Reset(); }
};

TEST_P(OtherProcess, AtEachCallTheWalkEndsAndTellsWhatIsLeft) {
  const auto& [actor, answers] = GetParam();
  const std::uint64_t calls = CleanCalls(answers);
  if (HasFailure()) {
    return;  // the clean run told what broke; each case would tell it again
  }
  ASSERT_GT(calls, 0U);
  FailureLog log;
  std::size_t acted = 0;
  for (std::uint64_t k = 1; k <= calls; ++k) {
    for (const Entry entry : {Entry::Program, Entry::Worker}) {
      // Under answers other than Wine's, the two entries take turns.
      if (!answers.Wines() && (entry == Entry::Program) != (k % 2 == 0)) {
        continue;
      }
      ActorRun out = RunWithActor(actor, answers, k, entry);
      acted += out.acted ? 1U : 0U;
      if (!log.Add(std::string(actor.name) + " at call " + std::to_string(k) + " under " + AnswersName(answers) + ", " +
                       EntryName(entry),
                   out.problems)) {
        return;
      }
    }
  }
  // At most once per call, with both entries under Wine's answers and with
  // one under the others; and at enough calls to matter.
  EXPECT_GE(acted, answers.Wines() ? 8U : 3U);
}

INSTANTIATE_TEST_SUITE_P(Actors, OtherProcess,
                         ::testing::Combine(::testing::ValuesIn(kActors), ::testing::ValuesIn(EveryAnswers())),
                         [](const ::testing::TestParamInfo<std::tuple<Actor, Answers>>& param) {
                           return TestName(std::get<0>(param.param).name) + "_" + AnswersName(std::get<1>(param.param));
                         });

TEST(OtherProcessKeepsAdding, EachAddedKeyIsDeletedInTurn) {
  // Forty times, a new key appears beside the one just deleted; index 0 at
  // each step finds it, and the walk still ends with nothing left.
  World world;
  ASSERT_TRUE(Build(kTree, world));
  world.concurrent = true;
  constexpr int kAdded = 40;
  int added = 0;
  const std::uint64_t budget = support::BudgetFor(standin::ListTree(HKEY_CURRENT_USER, u"").size() + kAdded);
  const WalkRun run = support::RunWalk(Entry::Program, world.target.c_str(), budget, nullptr, [&](const Call& call) {
    if (DeletedBelowTarget(call) && added < kAdded) {
      standin::CreateKey(HKEY_CURRENT_USER, Under(u"more" + std::u16string(1, static_cast<char16_t>(u'A' + added))));
      ++added;
    }
  });
  ASSERT_TRUE(Check(world, run).empty()) << ProblemsText(Check(world, run));
  EXPECT_EQ(added, kAdded);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  standin::Reset();
}

TEST(OtherProcessMakesALinkOnThePath, CallsBelowItReachWhatItPointsAt) {
  // The gap that naming every key by path leaves: once "b" is a link, the
  // path of its subkey "c" leads to the mirror's "c", which the walk then
  // deletes. Only such a run is excused a change outside.
  World world;
  ASSERT_TRUE(BuildWithMirror(world, Answers()));
  world.concurrent = true;
  const std::u16string mirrored = kMirror + u"\\c";
  const LinkPlan link{Under(u"b"), kMirror};
  const WalkRun run =
      support::RunWalk(Entry::Program, world.target.c_str(), support::BudgetForRegistry(), [&](const Call& call) {
        if (world.madeLinks.empty() && call.path == Under(u"b\\c") && ReplaceByLink(link, world)) {
          world.madeLinks.push_back(MadeAboveCalledKey(link, call.number));
        }
      });
  ASSERT_EQ(world.madeLinks.size(), 1U);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, mirrored)) << "the walk did not reach behind the new link";
  ASSERT_TRUE(Check(world, run).empty()) << ProblemsText(Check(world, run));
  world.madeLinks.clear();
  const auto problems = Check(world, run);
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.rule == Rule::Outside; }))
      << ProblemsText(problems);
  standin::Reset();
}

}  // namespace
}  // namespace faulttest
