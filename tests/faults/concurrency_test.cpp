// Another process changing the tree while the walk runs: at every call of a
// walk in turn, it removes a key, adds keys, removes the whole target, puts
// back a key just deleted, or turns a key into a link. The walk must end,
// keep its rules, and its result must tell what is left; it must never
// reach behind a link, except where a key above the one a call names became
// one, since every call names its key by path from the root.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/faults/checks.h"
#include "tests/faults/fault_case.h"
#include "tests/faults/report.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Op;
using support::kTarget;
using support::Under;

const TreePlan kTree{{Under(u"a"), Under(u"b\\c"), Under(u"b\\d\\e"), Under(u"f"), Under(u"g\\h")}, {}, {}, {}, {}};

// Outside, the names found below the tree's inner keys: a path that runs
// through a link to it names keys that are there.
const std::u16string kMirror = u"Software\\Mirror";
const std::u16string kMirrorKeys[] = {kMirror + u"\\c", kMirror + u"\\d\\e", kMirror + u"\\h"};

// What the other process does when the walk reaches call `k`; false where
// it finds nothing to do there. It tells the world of a key it turned into
// a link on the walk's path.
struct Actor {
  const char* name;
  bool after;  // after the call instead of before it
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

bool ReplaceByLink(const std::u16string& path, const std::u16string& to) {
  return standin::RemoveTree(HKEY_CURRENT_USER, path) &&
         standin::CreateLink(HKEY_CURRENT_USER, path, HKEY_CURRENT_USER, to);
}

const Actor kActors[] = {
    {"removes the key the call names", false,
     [](const Call& call, World&) {
       return call.path != kTarget && standin::RemoveTree(HKEY_CURRENT_USER, call.path);
     }},
    {"adds keys under the key the call names", false,
     [](const Call& call, World&) {
       return standin::KeyExists(HKEY_CURRENT_USER, call.path) &&
              standin::CreateKey(HKEY_CURRENT_USER, call.path + u"\\late\\later");
     }},
    {"puts back the key just deleted", true,
     [](const Call& call, World&) {
       return DeletedBelowTarget(call) && standin::CreateKey(HKEY_CURRENT_USER, call.path);
     }},
    {"puts back the key just deleted, in other case", true,
     [](const Call& call, World&) {
       const std::size_t cut = call.path.rfind(u'\\');
       return DeletedBelowTarget(call) &&
              standin::CreateKey(HKEY_CURRENT_USER,
                                 call.path.substr(0, cut + 1) + FlippedCase(call.path.substr(cut + 1)));
     }},
    {"removes the whole target", false,
     [](const Call&, World&) { return standin::RemoveTree(HKEY_CURRENT_USER, kTarget); }},
    // Opened and deleted as itself, the new link leads nowhere the walk goes.
    {"turns the key the call names into a link", false,
     [](const Call& call, World& world) {
       if (call.path == kTarget || !ReplaceByLink(call.path, kOutsideTree)) {
         return false;
       }
       world.madeLinks.push_back({call.path, call.number, false});
       return true;
     }},
    // The one change that leads the walk outside: its later calls name keys
    // below the new link, which the platform follows.
    {"turns the key above the one the call names into a link", false,
     [](const Call& call, World& world) {
       const std::u16string parent = ParentBelowTarget(call);
       if (parent.empty() || !ReplaceByLink(parent, kMirror)) {
         return false;
       }
       world.madeLinks.push_back({parent, call.number, true});
       return true;
     }},
};

struct Outcome {
  std::vector<Problem> problems;
  bool acted = false;
};

bool BuildWithMirror(World& world) {
  if (!Build(kTree, world)) {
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
Outcome RunWithActor(const Actor& actor, std::uint64_t k, Entry entry) {
  Outcome out;
  World world;
  if (!BuildWithMirror(world)) {
    out.problems.push_back({Rule::Setup, "the stand-in refused to build the tree"});
    return out;
  }
  world.concurrent = true;
  const standin::CallHook hook = [&actor, &out, &world, k](const Call& call) {
    if (call.number == k) {
      out.acted = actor.act(call, world);
    }
  };
  const std::size_t keys = standin::ListTree(HKEY_CURRENT_USER, kTarget).size() + 2;
  const WalkRun run =
      Execute(world, entry, support::BudgetFor(keys), actor.after ? nullptr : hook, actor.after ? hook : nullptr);
  out.problems = Check(world, run);
  if (run.finished) {
    // Nobody changes the tree now: a link made meanwhile is one like any
    // other, which the second run must delete as itself.
    world.concurrent = false;
    for (const auto& made : world.madeLinks) {
      world.links.push_back(made.path);
    }
    world.madeLinks.clear();
    auto second = CheckSecondRun(world, entry);
    out.problems.insert(out.problems.end(), second.begin(), second.end());
  }
  return out;
}

std::uint64_t CleanCalls() {
  World world;
  EXPECT_TRUE(BuildWithMirror(world));
  const WalkRun run = Execute(world, Entry::Worker, support::BudgetFor(16));
  EXPECT_TRUE(Check(world, run).empty()) << Describe(Check(world, run));
  return run.trace.size();
}

class OtherProcess : public ::testing::TestWithParam<Actor> {
 protected:
  void TearDown() override { standin::Reset(); }
};

TEST_P(OtherProcess, AtEachCallTheWalkEndsAndTellsWhatIsLeft) {
  const std::uint64_t calls = CleanCalls();
  ASSERT_GT(calls, 0U);
  FailureLog log;
  std::size_t acted = 0;
  for (std::uint64_t k = 1; k <= calls; ++k) {
    for (const Entry entry : {Entry::Program, Entry::Worker}) {
      Outcome out = RunWithActor(GetParam(), k, entry);
      acted += out.acted ? 1U : 0U;
      log.Add(std::string(GetParam().name) + " at call " + std::to_string(k) + ", " + EntryName(entry), out.problems);
    }
  }
  // Both entries, at most once per call; and at enough calls to matter.
  EXPECT_GE(acted, 8U);
}

INSTANTIATE_TEST_SUITE_P(Actors, OtherProcess, ::testing::ValuesIn(kActors),
                         [](const ::testing::TestParamInfo<Actor>& actor) { return TestName(actor.param.name); });

TEST(OtherProcessKeepsAdding, EachAddedKeyIsDeletedInTurn) {
  // Forty times, a new key appears beside the one just deleted; index 0 at
  // each step finds it, and the walk still ends with nothing left.
  World world;
  ASSERT_TRUE(Build(kTree, world));
  world.concurrent = true;
  int added = 0;
  const WalkRun run = Execute(world, Entry::Program, support::BudgetFor(64), nullptr, [&](const Call& call) {
    if (DeletedBelowTarget(call) && added < 40) {
      standin::CreateKey(HKEY_CURRENT_USER, Under(u"more" + std::u16string(1, static_cast<char16_t>(u'A' + added))));
      ++added;
    }
  });
  EXPECT_TRUE(Check(world, run).empty()) << Describe(Check(world, run));
  EXPECT_EQ(added, 40);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  standin::Reset();
}

TEST(OtherProcessRemovesTheTarget, TargetRemovedMidWalkIsReportedGone) {
  const Actor& removeTarget = kActors[4];
  const std::uint64_t calls = CleanCalls();
  for (std::uint64_t k = 1; k <= calls; ++k) {
    SCOPED_TRACE("removed before call " + std::to_string(k));
    const Outcome out = RunWithActor(removeTarget, k, Entry::Program);
    EXPECT_TRUE(out.problems.empty()) << Describe(out.problems);
  }
  standin::Reset();
}

TEST(OtherProcessMakesALinkOnThePath, CallsBelowItReachWhatItPointsAt) {
  // The gap that naming every key by path leaves: once "b" is a link, the
  // path of its subkey "c" leads to the mirror's "c", which the walk then
  // deletes. Only such a run is excused a change outside.
  World world;
  ASSERT_TRUE(BuildWithMirror(world));
  world.concurrent = true;
  const std::u16string mirrored = kMirror + u"\\c";
  const WalkRun run = Execute(world, Entry::Program, support::BudgetFor(16), [&](const Call& call) {
    if (world.madeLinks.empty() && call.path == Under(u"b\\c") && ReplaceByLink(Under(u"b"), kMirror)) {
      world.madeLinks.push_back({Under(u"b"), call.number, true});
    }
  });
  ASSERT_EQ(world.madeLinks.size(), 1U);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, mirrored)) << "the walk did not reach behind the new link";
  EXPECT_TRUE(Check(world, run).empty()) << Describe(Check(world, run));
  world.madeLinks.clear();
  const auto problems = Check(world, run);
  EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const Problem& p) { return p.rule == Rule::Outside; }))
      << Describe(problems);
  standin::Reset();
}

}  // namespace
}  // namespace faulttest
