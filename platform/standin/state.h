// The stand-in registry's internal state and its path helpers. The
// stand-in's implementation and its test-only part share them: the tree
// builder works on the keys directly, and the faults compare paths with the
// same helpers that the calls use. Product code never includes this file.
// Calls and console output reach the test-only part through the seam
// (seam.h) instead.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin/api.h"
#include "platform/standin/listing_order.h"
#include "platform/vocabulary.h"

namespace standin::detail {

struct Node;

// Compares folded names in the listing order it holds. Wine's order is
// inline, since every lookup of a name compares by it.
struct NameOrder {
  ListingOrder order = ListingOrder::kWine;
  bool operator()(const std::u16string& a, const std::u16string& b) const {
    switch (order) {
      case ListingOrder::kWine:
        return a < b;
      case ListingOrder::kReversed:
        return b < a;
      case ListingOrder::kUpperCase:
        break;
    }
    return UpperCaseBefore(a, b);
  }
  static bool UpperCaseBefore(const std::u16string& a, const std::u16string& b);
};

using Children = std::map<std::u16string, std::shared_ptr<Node>, NameOrder>;

// The order that keys made from now on list their subkeys in.
ListingOrder& CurrentOrder();

// Case-insensitive, case-preserving names: the map is keyed by the folded
// name, in the listing order, the node keeps the name as it was created.
struct Node {
  std::u16string name;
  std::weak_ptr<Node> parent;
  Children children{NameOrder{CurrentOrder()}};
  std::map<std::u16string, DWORD> valueTypes;  // folded value name -> type
  bool deleted = false;
  bool isLink = false;
  bool hasLinkValue = true;  // a link without it (a hive file's) leads nowhere
  DWORD linkValueType = REG_LINK;
  HKEY linkRoot = nullptr;
  std::u16string linkPath;
  REGSAM denied = 0;  // rights this key's own security refuses everyone
  // Who owns the key. The owner rule gives some of the denied rights back
  // to the user on a key the user owns.
  regdel::Owner owner = regdel::Owner::kOther;
};

struct HandleEntry {
  std::shared_ptr<Node> node;
  HKEY root = nullptr;
  std::u16string path;  // as resolved when opened: the base of relative paths
  REGSAM access = 0;
  bool open = false;
};

struct State {
  std::shared_ptr<Node> currentUser = std::make_shared<Node>();
  std::vector<HandleEntry> handles;
  std::vector<std::size_t> freeHandles;
  std::size_t openHandles = 0;
  // The owner rule that Refuses applies: Wine's, or the one Windows
  // documents.
  regdel::OwnerRule ownerRule = regdel::OwnerRule::kWine;
};

State& GetState();

// Case folding of key and value names, unit by unit, as Wine folds them:
// names that fold alike name one key.
std::u16string Fold(const std::u16string& name);

// Lists every key's subkeys in `order` from now on, the keys there are among
// them.
void Reorder(ListingOrder order);

// Splits a path on backslashes, skipping empty components.
std::vector<std::u16string> SplitPath(const std::u16string& path);

// The components of both paths, in order, joined by single backslashes.
std::u16string JoinPath(const std::u16string& base, const std::u16string& sub);

// The root's top node; null for any handle that is not a root we keep.
std::shared_ptr<Node> RootNode(HKEY root);

// Resolves a path below a node. Links met on the way are followed (the next
// key is the target's, or else the link's own); the last component is
// followed only when followLastLink is set. Null if absent.
// `looped` is set where a chain of links was cut off.
std::shared_ptr<Node> Resolve(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink,
                              bool* looped = nullptr);

// Whether the key's own security refuses an open that asks for `rights`,
// under the state's owner rule (regdel::OwnerRuleRefuses in
// platform/vocabulary.h, where both rules are described).
bool Refuses(const State& state, const Node& node, REGSAM rights);

// Unlinks a node from its parent and marks it deleted, so open handles to it
// see ERROR_KEY_DELETED. False for a root.
bool DeleteNode(const std::shared_ptr<Node>& node);

}  // namespace standin::detail
