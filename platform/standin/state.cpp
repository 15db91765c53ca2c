// The stand-in's single in-process state, its seam, and its path helpers.
#include <cstddef>

#include "platform/standin/seam.h"
#include "platform/standin/state.h"

namespace standin::detail {
namespace {

constexpr char16_t kSeparator = u'\\';
constexpr REGSAM kStandardRights = 0x001F0000;      // DELETE up to SYNCHRONIZE
constexpr REGSAM kWindowsOwnerRights = 0x00060000;  // READ_CONTROL and WRITE_DAC

}  // namespace

State& GetState() {
  static State state;
  return state;
}

}  // namespace standin::detail

namespace standin {

Seam& TheSeam() {
  static Seam seam;
  return seam;
}

}  // namespace standin

namespace standin::detail {

// Enough for a stable case-insensitive order and lookup in tests.
std::u16string Fold(const std::u16string& name) {
  std::u16string folded(name);
  for (char16_t& c : folded) {
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) {
      c = static_cast<char16_t>(c - 0x20);
    }
  }
  return folded;
}

std::vector<std::u16string> SplitPath(const std::u16string& path) {
  std::vector<std::u16string> parts;
  std::size_t begin = 0;
  while (begin <= path.size()) {
    std::size_t end = path.find(kSeparator, begin);
    if (end == std::u16string::npos) {
      end = path.size();
    }
    if (end > begin) {
      parts.push_back(path.substr(begin, end - begin));
    }
    begin = end + 1;
  }
  return parts;
}

std::u16string JoinPath(const std::u16string& base, const std::u16string& sub) {
  std::u16string joined;
  for (const auto* path : {&base, &sub}) {
    for (const auto& part : SplitPath(*path)) {
      if (!joined.empty()) {
        joined += kSeparator;
      }
      joined += part;
    }
  }
  return joined;
}

bool Refuses(const State& state, const Node& node, REGSAM rights) {
  const REGSAM refused = rights & node.denied;
  if (refused == 0 || !node.userOwned) {
    return refused != 0;
  }
  if (state.windowsOwnerRule) {
    return (refused & ~kWindowsOwnerRights) != 0;
  }
  return (rights & ~kStandardRights) != 0;
}

// The product and its tests name only this root.
std::shared_ptr<Node> RootNode(HKEY root) { return root == HKEY_CURRENT_USER ? GetState().currentUser : nullptr; }

}  // namespace standin::detail
