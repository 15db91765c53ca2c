// What the fault suite's checker knows of a tree, and the build of its plan.
#include "tests/faults/world.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "tests/support/paths.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

// Whether the plan's own security for the key at `path` refuses any of
// `rights` to every open. A key the user owns that refuses DELETE refuses
// only an open that asks for more beside it (Wine's owner rule): the walk's
// lines are then those of a key that refuses nothing.
bool Refuses(const TreePlan& plan, const std::u16string& path, REGSAM rights) {
  const auto refusals = plan.Refusals();
  return std::any_of(refusals.begin(), refusals.end(), [&](const support::Refusal& refusal) {
    return refusal.path == path && (refusal.rights & rights) != 0 && refusal.owner == support::Owner::kOther;
  });
}

}  // namespace

bool World::IsLink(const std::u16string& path) const {
  return std::any_of(plan.links.begin(), plan.links.end(), [&](const LinkPlan& link) { return link.path == path; });
}

bool World::CarriesLinkValue(const std::u16string& path) const {
  const std::u16string name = support::Literal<std::u16string>(support::kLinkValueName);
  return IsLink(path) || std::find(plan.linkValued.begin(), plan.linkValued.end(), path) != plan.linkValued.end() ||
         std::any_of(plan.values.begin(), plan.values.end(), [&](const support::ValuePlan& value) {
           return value.path == path && standin::FoldName(value.name) == standin::FoldName(name);
         });
}

bool World::RefusesReads(const std::u16string& path) const { return Refuses(plan, path, KEY_READ); }

bool World::RefusesDelete(const std::u16string& path) const { return Refuses(plan, path, DELETE); }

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

bool Build(const TreePlan& plan, World& world) {
  standin::Reset();
  world = World{};
  world.plan = plan;
  return support::BuildOnStandin(support::AroundTheTarget(plan));
}

}  // namespace faulttest
