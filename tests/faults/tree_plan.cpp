// The fault suite's trees: what the checker knows of them, and their build.
#include "tests/faults/tree_plan.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "tests/support/paths.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

bool Contains(const std::vector<std::u16string>& paths, const std::u16string& path) {
  return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// A link of the plan at `path` whose own security refuses `rights`.
bool LinkRefuses(const TreePlan& plan, const std::u16string& path, REGSAM rights) {
  // One shared bit is enough: a link refusing only DELETE matches a question about DELETE, not one
  // about KEY_QUERY_VALUE.
  return std::any_of(plan.links.begin(), plan.links.end(),
                     [&](const LinkPlan& link) { return link.path == path && (link.refuses & rights) != 0; });
}

}  // namespace

bool World::IsLink(const std::u16string& path) const {
  return std::any_of(plan.links.begin(), plan.links.end(), [&](const LinkPlan& link) { return link.path == path; });
}

bool World::CarriesLinkValue(const std::u16string& path) const {
  return IsLink(path) || Contains(plan.linkValued, path);
}

// Ordinary keys are listed by path in the plan, while a link keeps its refusals in its own
// `refuses`, so both places are searched.
bool World::RefusesReads(const std::u16string& path) const {
  return Contains(plan.unreadable, path) || LinkRefuses(plan, path, KEY_QUERY_VALUE);
}

bool World::RefusesDelete(const std::u16string& path) const {
  return Contains(plan.undeletable, path) || LinkRefuses(plan, path, DELETE);
}

World::MadeLink MadeAtCalledKey(LinkPlan link, std::uint64_t call) {
  World::MadeLink made;
  made.link = std::move(link);
  made.fromCall = call;
  return made;
}

// The link's path is the key above, not the one the call names; only the flag sets this apart from
// the other builder.
World::MadeLink MadeAboveCalledKey(LinkPlan link, std::uint64_t call) {
  World::MadeLink made = MadeAtCalledKey(std::move(link), call);
  made.aboveCall = true;
  return made;
}

bool Build(const TreePlan& plan, World& world) {
  standin::Reset();
  // Drops the made links and the concurrent flag of an earlier case, so callers set those after
  // Build. `plan` must not be this world's own plan, which is cleared here before it is copied.
  world = World{};
  world.plan = plan;
  std::vector<std::u16string> keys = support::kSentinels;
  keys.insert(keys.end(), support::kOutsideKeys.begin(), support::kOutsideKeys.end());
  keys.insert(keys.end(), plan.keys.begin(), plan.keys.end());
  for (const auto& path : keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : plan.links) {
    // The link must exist before its security can be changed; with no refused rights the second
    // call is skipped.
    if (!standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType) ||
        (link.refuses != 0 && !standin::DenyAccess(HKEY_CURRENT_USER, link.path, link.refuses))) {
      return false;
    }
  }
  for (const auto& path : plan.linkValued) {
    // The value goes on a key the plan already created, perhaps only as a parent: zeta\zz exists
    // because zeta\zz\inner was listed.
    if (!standin::SetValue(HKEY_CURRENT_USER, path, support::Literal<std::u16string>(support::kLinkValueName),
                           REG_SZ)) {
      return false;
    }
  }
  // Refusals come last, once every key, link and value is in place.
  const struct {
    const std::vector<std::u16string>& paths;
    REGSAM rights;
  } refusals[] = {{plan.unreadable, KEY_QUERY_VALUE}, {plan.undeletable, DELETE}};
  for (const auto& refusal : refusals) {
    for (const auto& path : refusal.paths) {
      if (!standin::DenyAccess(HKEY_CURRENT_USER, path, refusal.rights)) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace faulttest
