// What the fault suite's checker knows of a tree beyond what the stand-in
// shows, and the build of a case's tree plan (tests/support/tree_plan.h)
// beside the keys around the target. A case runs the walk through the
// suites' one runner (tests/support/standin_run.h).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/model.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"
#include "tests/support/tree_plan.h"

namespace faulttest {

// What the fault suite writes its trees, faults and runs with.
using standin::Fault;
using standin::Op;
using support::Entry;
using support::EntryName;
using support::kNowhere;
using support::kOutsideLeaf;
using support::kOutsideTree;
using support::kTarget;
using support::LinkPlan;
using support::TreePlan;
using support::Under;
using support::WalkRun;

// How the stand-in answers where the platform leaves the answer open: the
// order in which a listing gives a key's subkeys (the platform promises
// none), and what a key's owner may do against the key's own security
// (Wine's rule, or Windows' as documented). The walk's rules must hold
// under every combination; Wine's answers are the default.
struct Answers {
  standin::ListingOrder order = standin::ListingOrder::kWine;
  standin::OwnerRule owner = standin::OwnerRule::kWine;

  bool Wines() const { return order == standin::ListingOrder::kWine && owner == standin::OwnerRule::kWine; }
};

// Every combination of answers, Wine's first.
const std::vector<Answers>& EveryAnswers();

// The answers as a name for a test: "UpperCaseOrderWineOwner", say.
std::string AnswersName(const Answers& answers);
inline void PrintTo(const Answers& answers, std::ostream* out) { *out << AnswersName(answers); }

// What the checker knows of the tree beyond what the stand-in shows.
struct World {
  std::u16string target = support::kTarget;
  Answers answers;          // as the stand-in gives them for this case
  TreePlan plan;            // as built; a link made meanwhile joins it once nobody changes the tree
  bool concurrent = false;  // another process may change the tree
  // Keys that another process turned into links during the run, before call
  // `fromCall`. The walk must open and delete such a key as itself like any
  // link; but where the key was above the one that call names, the walk's
  // later calls name keys below it by path from the root, and those reach
  // what the link points at.
  struct MadeLink {
    LinkPlan link;
    std::uint64_t fromCall = 0;
    bool aboveCall = false;
  };
  std::vector<MadeLink> madeLinks;
  // The call before which another process removed the whole target; 0 if
  // none did. Removed after the walk last looked at it, the target may be
  // gone while the walk truthfully says some of it remained.
  std::uint64_t targetRemovedBefore = 0;

  // Every key that the world knows more of than the stand-in shows, as the
  // model's flags (support::ModelKey) under the answers' owner rule. The
  // name and the subkeys are left empty for the checker to fill in from the
  // tree the stand-in lists. Any key not named here is an ordinary one.
  std::unordered_map<std::u16string, support::ModelKey> Facts() const;
  // Another process removed the key at `path` and everything below it:
  // their own security went with them, and a key it makes there has none.
  void Removed(const std::u16string& path);
};

// The key the call numbered `call` names, made a link before that call.
World::MadeLink MadeAtCalledKey(LinkPlan link, std::uint64_t call);
// The key above the one the call numbered `call` names, made a link before
// that call.
World::MadeLink MadeAboveCalledKey(LinkPlan link, std::uint64_t call);

// Empties the registry, makes the stand-in give `answers`, then builds the
// sentinels, the keys outside and the tree, which `world` then knows. False
// if the stand-in refused a part.
bool Build(const TreePlan& plan, World& world, const Answers& answers = Answers());

}  // namespace faulttest
