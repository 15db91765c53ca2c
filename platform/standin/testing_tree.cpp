// Test-only building and inspection of the stand-in's registry.
#include "platform/standin/testing_tree.h"

#include <memory>

#include "platform/standin/state.h"

namespace standin {
namespace {

using detail::GetState;
using detail::Node;

// Counted in UTF-16 units, so a name of 256 passes and one of 257 is refused.
constexpr std::size_t kMaxNameLength = 256;  // as Wine accepts

bool ValidName(const std::u16string& name) { return !name.empty() && name.size() <= kMaxNameLength; }

// The child of that name, created if missing.
std::shared_ptr<Node> Child(const std::shared_ptr<Node>& node, const std::u16string& name) {
  // The subscript inserts an empty slot where the folded name is absent, so one lookup both finds
  // and creates. A key that exists keeps its first spelling: after "Foo", asking for "FOO" returns
  // the node named "Foo".
  auto& slot = node->children[detail::Fold(name)];
  if (!slot) {
    slot = std::make_shared<Node>();
    slot->name = name;
    // DeleteNode takes a node without a parent for a root and leaves it in place, and RemoveBelow
    // would then never finish.
    slot->parent = node;
  }
  return slot;
}

// Walks to the key, creating what is missing; links on the way are followed.
std::shared_ptr<Node> Create(HKEY root, const std::u16string& path) {
  auto node = detail::RootNode(root);
  if (!node) {
    return nullptr;
  }
  for (const auto& part : detail::SplitPath(path)) {
    if (!ValidName(part)) {
      return nullptr;
    }
    // Followed only when another part comes below it, so a path that ends at a link returns the
    // link itself. With L linking to T, "L\B" creates B in T. A target that is missing or loops is
    // not created; the walk fails, and keys made earlier on the way stay.
    if (node->isLink) {
      node = detail::Resolve(detail::RootNode(node->linkRoot), node->linkPath, true);
      if (!node) {
        return nullptr;
      }
    }
    node = Child(node, part);
  }
  return node;
}

void RemoveBelow(const std::shared_ptr<Node>& node) {
  // Starts from the first child again each round, because DeleteNode erases the entry an iterator
  // would stand on. Going depth first marks every descendant deleted, not just the top one.
  while (!node->children.empty()) {
    auto child = node->children.begin()->second;
    RemoveBelow(child);
    detail::DeleteNode(child);
  }
}

// Lists a key before its subkeys, in the map's order and with names as created. Links are listed
// but not entered, so looping links cannot recurse without end.
void List(const Node& node, const std::u16string& prefix, std::vector<std::u16string>& out) {
  for (const auto& entry : node.children) {
    const std::u16string path = prefix.empty() ? entry.second->name : prefix + u"\\" + entry.second->name;
    out.push_back(path);
    List(*entry.second, path, out);
  }
}

}  // namespace

void ResetTree() {
  detail::State& s = GetState();
  RemoveBelow(s.currentUser);
  detail::Reorder(ListingOrder::kWine);
  s.handles.clear();
  s.freeHandles.clear();
  s.openHandles = 0;
  s.ownerRule = OwnerRule::kWine;
}

std::u16string FoldName(const std::u16string& name) { return detail::Fold(name); }

void SetListingOrder(ListingOrder order) { detail::Reorder(order); }

bool CreateKey(HKEY root, const std::u16string& path) { return Create(root, path) != nullptr; }

bool CreateRawKey(HKEY root, const std::u16string& parent, const std::u16string& name) {
  auto node = Create(root, parent);
  // The name goes in as a single component: it may be empty or hold backslashes, which SplitPath
  // would never yield.
  if (!node || node->isLink || name.size() > kMaxNameLength) {
    return false;
  }
  Child(node, name);
  return true;
}

bool KeyExists(HKEY root, const std::u16string& path) {
  auto start = detail::RootNode(root);
  return start && detail::Resolve(start, path, false) != nullptr;
}

bool CreateLink(HKEY root, const std::u16string& path, HKEY targetRoot, const std::u16string& targetPath,
                DWORD valueType) {
  // Checked before Create, so that these refusals leave no keys behind. An empty path would turn
  // the root itself into a link.
  if (!detail::RootNode(targetRoot) || detail::SplitPath(path).empty()) {
    return false;
  }
  auto node = Create(root, path);
  if (!node || !node->children.empty()) {
    return false;
  }
  node->isLink = true;
  node->hasLinkValue = true;
  node->linkValueType = valueType;
  node->linkRoot = targetRoot;
  // Joining with an empty path only normalizes: "\A\\B\" is stored as "A\B". The target need not
  // exist yet.
  node->linkPath = detail::JoinPath(targetPath, u"");
  return true;
}

bool CreateLinkWithoutValue(HKEY root, const std::u16string& path) {
  if (detail::SplitPath(path).empty()) {
    return false;
  }
  auto node = Create(root, path);
  if (!node || !node->children.empty()) {
    return false;
  }
  node->isLink = true;
  node->hasLinkValue = false;
  // With no root and an empty path, resolving this link's target yields null, which is how Create
  // stops at it.
  node->linkRoot = nullptr;
  node->linkPath.clear();
  return true;
}

namespace {

std::shared_ptr<Node> StoredLink(HKEY root, const std::u16string& path) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  return node && node->isLink ? node : nullptr;
}

}  // namespace

bool SetLinkOwnValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type) {
  auto link = StoredLink(root, path);
  if (!link) {
    return false;
  }
  link->valueTypes[detail::Fold(valueName)] = type;
  return true;
}

bool CreateLinkOwnSubkey(HKEY root, const std::u16string& path, const std::u16string& name) {
  auto link = StoredLink(root, path);
  if (!link || !ValidName(name) || name.find(u'\\') != std::u16string::npos) {
    return false;
  }
  // Resolve looks in the target first, so this subkey is found only where the target is missing or
  // has no key of that name.
  Child(link, name);
  return true;
}

bool CreateBelowLink(HKEY root, const std::u16string& link, const std::u16string& name) {
  auto stored = StoredLink(root, link);
  auto target = stored && stored->hasLinkValue
                    ? detail::Resolve(detail::RootNode(stored->linkRoot), stored->linkPath, true)
                    : nullptr;
  if (!target || !ValidName(name) || name.find(u'\\') != std::u16string::npos) {
    return false;
  }
  Child(target, name);
  return true;
}

bool CreateCounted(HKEY root, const std::u16string& parent, const std::u16string& name) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, parent, true) : nullptr;
  if (!node) {
    return false;
  }
  std::u16string stored = name;
  // Drops one trailing backslash only: "a\" creates "a", "\" names the parent, and "a\\" is
  // refused for the one left over.
  if (!stored.empty() && stored.back() == u'\\') {
    stored.pop_back();
  }
  if (stored.empty()) {
    return true;  // the parent itself
  }
  if (stored.find(u'\\') != std::u16string::npos || stored.size() > kMaxNameLength) {
    return false;
  }
  Child(node, stored);
  return true;
}

bool SetValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  // A link holds its link value alone, as on Wine.
  if (!node || node->isLink) {
    return false;
  }
  node->valueTypes[detail::Fold(valueName)] = type;
  return true;
}

bool Refuse(HKEY root, const std::u16string& path, REGSAM rights, Owner owner) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  if (!node || node == start) {
    return false;
  }
  // Rights add up over repeated calls, while the owner is replaced by the latest.
  node->denied |= rights;
  node->owner = owner;
  return true;
}

void SetOwnerRule(OwnerRule rule) { GetState().ownerRule = rule; }

bool RemoveTree(HKEY root, const std::u16string& path) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  // The root is refused before RemoveBelow runs, since DeleteNode would refuse it only after its
  // subkeys were gone.
  if (!node || node == start) {
    return false;
  }
  RemoveBelow(node);
  return detail::DeleteNode(node);
}

std::vector<std::u16string> ListTree(HKEY root, const std::u16string& path) {
  std::vector<std::u16string> out;
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  if (node) {
    List(*node, detail::JoinPath(path, u""), out);
  }
  return out;
}

std::size_t OpenHandleCount() { return GetState().openHandles; }

}  // namespace standin
