// The trees of the fault suite: what a case plans, the stand-in builds, and
// the checker knows of a tree beyond what the stand-in shows. A case runs
// the walk through the suites' one runner (tests/support/standin_harness.h).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/standin_harness.h"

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
using support::Under;
using support::WalkRun;

// A leaf made a link: `path` leads to `to`.
struct LinkPlan {
  std::u16string path;
  std::u16string to;
  DWORD valueType = REG_LINK;
  REGSAM refuses = 0;  // rights the link's own security refuses: KEY_QUERY_VALUE, DELETE

  LinkPlan OfType(DWORD type) const {
    LinkPlan link = *this;
    link.valueType = type;
    return link;
  }
  LinkPlan Refusing(REGSAM rights) const {
    LinkPlan link = *this;
    link.refuses = rights;
    return link;
  }
};

// A tree below the target, built beside the sentinels and the keys outside.
// Built by name: TreePlan().Keys({...}).Undeletable({...}).
struct TreePlan {
  std::vector<std::u16string> keys;         // created with their parents
  std::vector<LinkPlan> links;              // leaves made links
  std::vector<std::u16string> linkValued;   // keys with an ordinary value named as the link value
  std::vector<std::u16string> unreadable;   // keys refusing KEY_QUERY_VALUE
  std::vector<std::u16string> undeletable;  // keys refusing DELETE

  TreePlan Keys(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.keys = std::move(paths);
    return plan;
  }
  TreePlan Links(std::vector<LinkPlan> made) const {
    TreePlan plan = *this;
    plan.links = std::move(made);
    return plan;
  }
  TreePlan Unreadable(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.unreadable = std::move(paths);
    return plan;
  }
  TreePlan Undeletable(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.undeletable = std::move(paths);
    return plan;
  }
};

// What the checker knows of the tree beyond what the stand-in shows.
struct World {
  std::u16string target = support::kTarget;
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

  bool IsLink(const std::u16string& path) const;
  // A link, or an ordinary key that carries a value of the link value's name.
  bool CarriesLinkValue(const std::u16string& path) const;
  // Its own security refuses KEY_QUERY_VALUE, or DELETE: a link's included.
  bool RefusesReads(const std::u16string& path) const;
  bool RefusesDelete(const std::u16string& path) const;
};

// The key the call numbered `call` names, made a link before that call.
World::MadeLink MadeAtCalledKey(LinkPlan link, std::uint64_t call);
// The key above the one the call numbered `call` names, made a link before
// that call.
World::MadeLink MadeAboveCalledKey(LinkPlan link, std::uint64_t call);

// Empties the registry, then builds the sentinels, the keys outside and the
// tree, which `world` then knows. False if the stand-in refused a key.
bool Build(const TreePlan& plan, World& world);

}  // namespace faulttest
