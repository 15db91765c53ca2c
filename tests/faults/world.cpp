// What the fault suite's checker knows of a tree, and the build of a case's
// tree plan.
#include "tests/faults/world.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

#include "tests/support/paths.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

void EraseAtOrBelow(std::vector<std::u16string>& paths, const std::u16string& path) {
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [&](const std::u16string& key) { return support::AtOrBelow(key, path); }),
              paths.end());
}

}  // namespace

std::unordered_map<std::u16string, support::ModelKey> World::Facts() const {
  std::unordered_map<std::u16string, support::ModelKey> facts;
  for (const auto& link : plan.links) {
    facts[link.path].linkValue = true;
  }
  for (const auto& path : plan.linkValued) {
    facts[path].linkValue = true;
  }
  // Names are compared folded, so a planned value whose name differs from kLinkValue only in case
  // still marks its key.
  const std::u16string name = standin::FoldName(support::kLinkValue);
  for (const auto& value : plan.values) {
    if (standin::FoldName(value.name) == name) {
      facts[value.path].linkValue = true;
    }
  }
  for (const auto& refusal : plan.Refusals()) {
    support::ModelKey& key = facts[refusal.path];
    // The OR keeps a flag that an earlier refusal of the same path set; plain assignment would let
    // a later one clear it.
    key.refusesReads = key.refusesReads || support::RefusesOpen(refusal, KEY_READ, answers.owner);
    key.refusesDelete = key.refusesDelete || support::RefusesOpen(refusal, DELETE, answers.owner);
  }
  return facts;
}

void World::Removed(const std::u16string& path) {
  for (auto* paths : {&plan.refuseReads, &plan.refuseDelete, &plan.refuseDeleteUserOwned, &plan.linkValued}) {
    EraseAtOrBelow(*paths, path);
  }
  plan.links.erase(std::remove_if(plan.links.begin(), plan.links.end(),
                                  [&](const LinkPlan& link) { return support::AtOrBelow(link.path, path); }),
                   plan.links.end());
  // Left in place, a link value here would make Facts flag a plain key created later at the same
  // path.
  plan.values.erase(
      std::remove_if(plan.values.begin(), plan.values.end(),
                     [&](const support::ValuePlan& value) { return support::AtOrBelow(value.path, path); }),
      plan.values.end());
}

const std::vector<Answers>& EveryAnswers() {
  static const std::vector<Answers> every = [] {
    std::vector<Answers> all;
    // Owner outside and order inside give 2 x 3 = 6 entries: Wine's pair at index 0, Wine's order
    // with Windows' owner rule at index 3.
    for (const auto owner : {standin::OwnerRule::kWine, standin::OwnerRule::kWindows}) {
      for (const auto order :
           {standin::ListingOrder::kWine, standin::ListingOrder::kUpperCase, standin::ListingOrder::kReversed}) {
        Answers answers;
        answers.order = order;
        answers.owner = owner;
        all.push_back(answers);
      }
    }
    return all;
  }();
  return every;
}

std::string AnswersName(const Answers& answers) {
  std::string name;
  switch (answers.order) {
    case standin::ListingOrder::kWine:
      name = "WineOrder";
      break;
    case standin::ListingOrder::kUpperCase:
      name = "UpperCaseOrder";
      break;
    case standin::ListingOrder::kReversed:
      name = "ReversedOrder";
      break;
  }
  return name + (answers.owner == standin::OwnerRule::kWine ? "WineOwner" : "WindowsOwner");
}

World::MadeLink MadeAtCalledKey(LinkPlan link, std::uint64_t call) {
  World::MadeLink made;
  made.link = std::move(link);
  made.fromCall = call;
  return made;
}

World::MadeLink MadeAboveCalledKey(LinkPlan link, std::uint64_t call) {
  World::MadeLink made = MadeAtCalledKey(std::move(link), call);
  made.aboveCall = true;
  return made;
}

bool Build(const TreePlan& plan, World& world, const Answers& answers) {
  // Reset comes first because it restores Wine's order and owner rule, undoing any set before it.
  standin::Reset();
  standin::SetListingOrder(answers.order);
  standin::SetOwnerRule(answers.owner);
  // Drops an earlier case's madeLinks, concurrent and targetRemovedBefore. Neither plan nor
  // answers may refer into world, since this would clear them before they are copied.
  world = World{};
  world.answers = answers;
  world.plan = plan;
  return support::BuildOnStandin(support::AroundTheTarget(plan));
}

}  // namespace faulttest
