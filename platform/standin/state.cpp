// The stand-in's single in-process state and its seam, the case folding of
// names and the listing orders, the path helpers, the owner rule's answer
// for a key, and the unlinking of a deleted key.
#include <unicode/uchar.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/standin/names/fold_exceptions.h"
#include "platform/standin/seam.h"
#include "platform/standin/state.h"

namespace standin::detail {
namespace {

constexpr char16_t kSeparator = u'\\';
constexpr std::size_t kUnits = 0x10000;

// Per code unit: what it folds to, and the upper case of that.
struct CaseTables {
  std::array<char16_t, kUnits> fold;
  std::array<char16_t, kUnits> upper;
};

// A unit's mapping where it stays a single unit; the unit itself otherwise.
char16_t Unit(UChar32 mapped, std::size_t unit) {
  return static_cast<char16_t>(mapped >= 0 && mapped < static_cast<UChar32>(kUnits) ? mapped
                                                                                    : static_cast<UChar32>(unit));
}

// Wine folds a unit to its simple lower case, as ICU's u_tolower gives it,
// but for the few units the measured table keeps apart
// (names/fold_exceptions.h): u_tolower joins 29 units to other keys than
// Wine does, u_toupper 77 and u_foldCase 86. A pair of surrogates is two
// units, each folded alone, as on Wine. Built once, on first use.
const CaseTables& Tables() {
  static CaseTables tables;
  static const bool built = [] {
    for (std::size_t unit = 0; unit < kUnits; ++unit) {
      tables.fold[unit] = Unit(u_tolower(static_cast<UChar32>(unit)), unit);
    }
    for (const FoldException& exception : kFoldExceptions) {
      tables.fold[exception.unit] = exception.folded;
    }
    for (std::size_t unit = 0; unit < kUnits; ++unit) {
      tables.upper[unit] = Unit(u_toupper(tables.fold[unit]), tables.fold[unit]);
    }
    return true;
  }();
  static_cast<void>(built);
  return tables;
}

void Rebuild(Node& node, ListingOrder order) {
  Children sorted{NameOrder{order}};
  for (auto& entry : node.children) {
    Rebuild(*entry.second, order);
    sorted.emplace(entry.first, std::move(entry.second));
  }
  node.children.swap(sorted);
}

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

std::u16string Fold(const std::u16string& name) {
  const auto& fold = Tables().fold;
  std::u16string folded(name);
  for (char16_t& c : folded) {
    c = fold[c];
  }
  return folded;
}

bool NameOrder::UpperCaseBefore(const std::u16string& a, const std::u16string& b) {
  const auto& upper = Tables().upper;
  const auto byUpper = [&upper](char16_t x, char16_t y) { return upper[x] < upper[y]; };
  if (std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), byUpper)) {
    return true;
  }
  if (std::lexicographical_compare(b.begin(), b.end(), a.begin(), a.end(), byUpper)) {
    return false;
  }
  return a < b;
}

ListingOrder& CurrentOrder() {
  static ListingOrder order = ListingOrder::kWine;
  return order;
}

void Reorder(ListingOrder order) {
  CurrentOrder() = order;
  Rebuild(*GetState().currentUser, order);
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
  return regdel::OwnerRuleRefuses(state.ownerRule, node.owner, node.denied, rights);
}

bool DeleteNode(const std::shared_ptr<Node>& node) {
  auto parent = node->parent.lock();
  if (!parent) {
    return false;
  }
  parent->children.erase(Fold(node->name));
  node->deleted = true;
  return true;
}

// The product and its tests name only this root.
std::shared_ptr<Node> RootNode(HKEY root) { return root == HKEY_CURRENT_USER ? GetState().currentUser : nullptr; }

}  // namespace standin::detail
