// How the stand-in finds the key a path names below a node: through links,
// as Wine follows them, and with chains of links cut off where they loop.
#include <cstddef>
#include <memory>
#include <string>

#include "platform/standin/state.h"

namespace standin::detail {
namespace {

// The most links one resolution follows before it takes the chain for a
// loop.
constexpr int kMaxLinkHops = 16;

// A link is followed by resolving its target from its own root; chains of
// links are cut off instead of looping, and tell so, as Wine refuses a
// looping link as an invalid parameter. As on Wine, a path through a link
// finds the next key in the link's target, or else among the link's own
// subkeys (which only a hive file gives it); a link without its value leads
// nowhere, not even to those. A path below a link itself (relative to a
// handle that opened it as a link) starts in its target too; an empty one
// names the link.
std::shared_ptr<Node> ResolveFrom(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink,
                                  int hops, bool* looped) {
  std::shared_ptr<Node> node = start;
  std::shared_ptr<Node> via;  // the link whose target `node` is
  bool cut = false;
  // Moves from the link `node` to its target; false where the chain loops.
  const auto follow = [&]() {
    if (hops == kMaxLinkHops) {
      cut = true;
      return false;
    }
    auto linkRoot = RootNode(node->linkRoot);
    auto target =
        linkRoot && node->hasLinkValue ? ResolveFrom(linkRoot, node->linkPath, true, hops + 1, &cut) : nullptr;
    if (cut) {
      return false;
    }
    via = node->hasLinkValue ? node : nullptr;
    node = target;
    return true;
  };
  const auto fail = [&]() -> std::shared_ptr<Node> {
    if (cut && looped != nullptr) {
      *looped = true;
    }
    return nullptr;
  };
  const auto parts = SplitPath(path);
  if (!parts.empty() && node->isLink && !follow()) {
    return fail();
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::u16string folded = Fold(parts[i]);
    std::shared_ptr<Node> child;
    for (const auto* in : {&node, &via}) {
      if (!child && *in) {
        const auto found = (*in)->children.find(folded);
        if (found != (*in)->children.end()) {
          child = found->second;
        }
      }
    }
    if (!child) {
      return fail();
    }
    node = child;
    via = nullptr;
    const bool last = i + 1 == parts.size();
    if (node->isLink && (!last || followLastLink)) {
      if (!follow()) {
        return fail();
      }
      if (last) {
        return node;
      }
    }
  }
  return node;
}

}  // namespace

std::shared_ptr<Node> Resolve(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink,
                              bool* looped) {
  return ResolveFrom(start, path, followLastLink, 0, looped);
}

}  // namespace standin::detail
