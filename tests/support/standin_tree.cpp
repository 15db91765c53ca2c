// The suites' trees on the stand-in: the builder of tree plans and the
// keys outside a target.
#include "tests/support/standin_tree.h"

#include <utility>

#include "platform/standin/testing.h"
#include "tests/support/link_value.h"

namespace support {

bool BuildOnStandin(const TreePlan& plan) {
  for (const auto& path : plan.keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : plan.links) {
    if (!(link.withoutValue
              ? standin::CreateLinkWithoutValue(HKEY_CURRENT_USER, link.path)
              : standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType))) {
      return false;
    }
    for (const auto& name : link.ownValues) {
      if (!standin::SetLinkOwnValue(HKEY_CURRENT_USER, link.path, name, REG_SZ)) {
        return false;
      }
    }
    for (const auto& name : link.ownSubkeys) {
      if (!standin::CreateLinkOwnSubkey(HKEY_CURRENT_USER, link.path, name)) {
        return false;
      }
    }
  }
  for (const auto& value : plan.values) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, value.path) ||
        !standin::SetValue(HKEY_CURRENT_USER, value.path, value.name, value.type)) {
      return false;
    }
  }
  for (const auto& path : plan.linkValued) {
    if (!standin::SetValue(HKEY_CURRENT_USER, path, kLinkValue, REG_SZ)) {
      return false;
    }
  }
  for (const auto& refusal : plan.Refusals()) {
    if (!standin::Refuse(HKEY_CURRENT_USER, refusal.path, refusal.rights, refusal.owner)) {
      return false;
    }
  }
  return true;
}

std::vector<std::u16string> KeysOutside(const std::u16string& target) {
  std::vector<std::u16string> keys;
  for (auto& path : standin::ListTree(HKEY_CURRENT_USER, u"")) {
    if (!AtOrBelow(path, target)) {
      keys.push_back(std::move(path));
    }
  }
  return keys;
}

}  // namespace support
