// Trees as every suite plans them, in one vocabulary for both registries:
// the keys below and beside the target, links, values, and keys whose own
// security refuses the walk. The stand-in's builder is in
// tests/support/standin_tree.h, the Wine suite's in
// tests/wine/tree_build.h. Paths are relative to HKEY_CURRENT_USER, in
// UTF-16 as the platform's wide strings; the Wine suite converts at its
// boundary.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/vocabulary.h"
#include "tests/support/paths.h"

namespace support {

using regdel::Owner;
using regdel::OwnerRule;

// A key whose own security refuses everyone `rights`.
struct Refusal {
  std::u16string path;
  REGSAM rights = 0;
  Owner owner = Owner::kOther;
};

// Whether the refusal refuses an open that asks for `asked`, under `rule`.
// Every suite asks this one function (the owner rule's one home is
// regdel::OwnerRuleRefuses in platform/vocabulary.h, which the stand-in
// answers its opens by as well).
inline bool RefusesOpen(const Refusal& refusal, REGSAM asked, OwnerRule rule) {
  return regdel::OwnerRuleRefuses(rule, refusal.owner, refusal.rights, asked);
}

// A key made a link: `path` leads to `to`. A hive file, not the platform's
// calls, holds a link without its link value, one with another value beside
// it, or one with subkeys of its own.
struct LinkPlan {
  std::u16string path;
  std::u16string to;
  DWORD valueType = REG_LINK;
  REGSAM refuses = 0;                        // rights the link's own security refuses, another user owning it
  bool withoutValue = false;                 // no link value: it leads nowhere
  std::vector<std::u16string> ownValues{};   // string values beside the link value
  std::vector<std::u16string> ownSubkeys{};  // names of subkeys of its own, never listed

  // Whether only a hive file holds it.
  bool FromHive() const { return valueType != REG_LINK || withoutValue || !ownValues.empty() || !ownSubkeys.empty(); }

  LinkPlan OfType(DWORD type) const {
    LinkPlan link = *this;
    link.valueType = type;
    return link;
  }
  LinkPlan Refuse(REGSAM rights) const {
    LinkPlan link = *this;
    link.refuses = rights;
    return link;
  }
  LinkPlan WithoutValue() const {
    LinkPlan link = *this;
    link.withoutValue = true;
    return link;
  }
  LinkPlan WithOwnValue(std::u16string name) const {
    LinkPlan link = *this;
    link.ownValues.push_back(std::move(name));
    return link;
  }
  LinkPlan WithOwnSubkey(std::u16string name) const {
    LinkPlan link = *this;
    link.ownSubkeys.push_back(std::move(name));
    return link;
  }
};

// A value on a key (created with its parents if absent). The stand-in keeps
// a value's type, not its data; Wine keeps both, and the Wine suite compares
// them.
struct ValuePlan {
  std::u16string path;
  std::u16string name;
  DWORD type = REG_SZ;
  std::u16string text;  // REG_SZ's data
  DWORD number = 0;     // REG_DWORD's data
};

inline ValuePlan StringValue(std::u16string path, std::u16string name, std::u16string text) {
  return {std::move(path), std::move(name), REG_SZ, std::move(text), 0};
}
inline ValuePlan DwordValue(std::u16string path, std::u16string name, DWORD number) {
  return {std::move(path), std::move(name), REG_DWORD, {}, number};
}

// A tree, built by name: TreePlan().Keys({...}).RefuseDelete({...}). Each
// setter replaces its part of the plan; With() adds another plan's parts.
struct TreePlan {
  std::vector<std::u16string> keys;        // created with their parents; names may hold NUL units
  std::vector<LinkPlan> links;             // keys made links, after the keys
  std::vector<ValuePlan> values;           // after the links
  std::vector<std::u16string> linkValued;  // keys with an ordinary string value named as the link value
  // Keys made to refuse an access, last, once everything is built. Each
  // refuses everyone. Another user owns each, but for those in
  // refuseDeleteUserOwned, which the user owns.
  std::vector<std::u16string> refuseReads;            // refuse KEY_READ
  std::vector<std::u16string> refuseDelete;           // refuse DELETE
  std::vector<std::u16string> refuseDeleteUserOwned;  // refuse DELETE, the user owning them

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
  TreePlan Values(std::vector<ValuePlan> set) const {
    TreePlan plan = *this;
    plan.values = std::move(set);
    return plan;
  }
  TreePlan LinkValued(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.linkValued = std::move(paths);
    return plan;
  }
  TreePlan RefuseReads(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.refuseReads = std::move(paths);
    return plan;
  }
  TreePlan RefuseDelete(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.refuseDelete = std::move(paths);
    return plan;
  }
  TreePlan RefuseDeleteUserOwned(std::vector<std::u16string> paths) const {
    TreePlan plan = *this;
    plan.refuseDeleteUserOwned = std::move(paths);
    return plan;
  }

  // This plan's parts, then `more`'s.
  TreePlan With(const TreePlan& more) const {
    TreePlan plan = *this;
    const auto add = [](auto& to, const auto& from) { to.insert(to.end(), from.begin(), from.end()); };
    add(plan.keys, more.keys);
    add(plan.links, more.links);
    add(plan.values, more.values);
    add(plan.linkValued, more.linkValued);
    add(plan.refuseReads, more.refuseReads);
    add(plan.refuseDelete, more.refuseDelete);
    add(plan.refuseDeleteUserOwned, more.refuseDeleteUserOwned);
    return plan;
  }

  // Every key's own refusal, the links' included, in the order built.
  std::vector<Refusal> Refusals() const {
    std::vector<Refusal> refusals;
    for (const auto& link : links) {
      if (link.refuses != 0) {
        refusals.push_back({link.path, link.refuses, Owner::kOther});
      }
    }
    for (const auto& path : refuseReads) {
      refusals.push_back({path, KEY_READ, Owner::kOther});
    }
    for (const auto& path : refuseDelete) {
      refusals.push_back({path, DELETE, Owner::kOther});
    }
    for (const auto& path : refuseDeleteUserOwned) {
      refusals.push_back({path, DELETE, Owner::kUser});
    }
    return refusals;
  }
};

// Keys beside the target whose names begin with its own, one with a
// subkey, two with values: a walk that compared paths by prefix would take
// them for its own. Every case builds them, and a run must leave them.
inline TreePlan SentinelPlan() {
  const std::vector<std::u16string> beside = SentinelPaths<std::u16string>();
  const std::u16string below = Join(beside[2], std::u16string(u"a"));
  return TreePlan()
      .Keys({beside[0], beside[1], below})
      .Values({StringValue(beside[0], u"keep", u"TestDir2"), DwordValue(below, u"keep", 42)});
}

// Where the suites' links lead, outside the target: a tree with values and
// a subkey two deep, and a leaf that grants every right. Every case builds
// them (Nowhere(), where nothing is, stays absent), and a run must leave
// them.
inline TreePlan OutsidePlan() {
  const std::u16string tree = OutsideTree<std::u16string>();
  const std::u16string leaf = OutsideLeaf<std::u16string>();
  return TreePlan()
      .Keys({Join(tree, std::u16string(u"in\\deeper")), Join(tree, std::u16string(u"other")), leaf})
      .Values({StringValue(tree, u"keep", u"outside"), DwordValue(Join(tree, std::u16string(u"in")), u"n", 1),
               StringValue(leaf, u"keep", u"leaf")});
}

// The keys every case builds around its tree, the sentinels and the keys
// outside, then the tree.
inline TreePlan AroundTheTarget(const TreePlan& tree) { return SentinelPlan().With(OutsidePlan()).With(tree); }

}  // namespace support
