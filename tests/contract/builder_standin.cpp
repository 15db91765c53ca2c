// The contract's states built on the stand-in, through its test-only tree
// builder.
#include "platform/standin/testing.h"
#include "tests/contract/builder.h"

namespace contract {
namespace {

// Puts the scratch key before a row's path, so "t\\c" becomes Software\Contract\t\c. Link targets
// pass through it as well, so a row's links point below the same key that its other paths use.
Text Below(const Text& path) { return Scratch() + u"\\" + path; }

}  // namespace

// Lets RowsHere keep the kStandinOnly rows, whose states CreateRaw builds here and refuses on
// Windows.
bool OnStandin() { return true; }

const Text& Scratch() {
  static const Text scratch = u"Software\\Contract";
  return scratch;
}

namespace build {

// The name goes unused: every row shares one scratch key here, where the Windows builder can give
// a row its own.
void Begin(const std::string&) { standin::Reset(); }

void End() { standin::Reset(); }

bool Key(const Text& path) { return standin::CreateKey(HKEY_CURRENT_USER, Below(path)); }

bool Link(const Text& path, const Text& target, DWORD type) {
  return standin::CreateLink(HKEY_CURRENT_USER, Below(path), HKEY_CURRENT_USER, Below(target), type);
}

bool HiveLink(const Text& parent, const Text& name, HiveState state, const Text& target) {
  // The parent must be absent, as HiveLink demands, so a row that creates "h" first gets
  // kNotBuilt.
  if (standin::KeyExists(HKEY_CURRENT_USER, Below(parent))) {
    return false;
  }
  const Text link = Below(parent + u"\\" + name);
  switch (state) {
    case HiveState::kNoValue:
      return standin::CreateLinkWithoutValue(HKEY_CURRENT_USER, link);
    case HiveState::kOtherValue:
      // The extra value needs the link in place, hence the order; if it fails, the link may stay
      // until End.
      return standin::CreateLink(HKEY_CURRENT_USER, link, HKEY_CURRENT_USER, Below(target)) &&
             standin::SetLinkOwnValue(HKEY_CURRENT_USER, link, u"Other", REG_SZ);
    case HiveState::kOwnSubkey:
      return standin::CreateLink(HKEY_CURRENT_USER, link, HKEY_CURRENT_USER, Below(target)) &&
             standin::CreateLinkOwnSubkey(HKEY_CURRENT_USER, link, u"own");
    case HiveState::kNoValueOwnSubkey:
      return standin::CreateLinkWithoutValue(HKEY_CURRENT_USER, link) &&
             standin::CreateLinkOwnSubkey(HKEY_CURRENT_USER, link, u"own");
  }
  // Reached only by a value outside the enum, since each HiveState returns above.
  return false;
}

bool Refuse(const Text& path, REGSAM rights, Owner owner) {
  return standin::Refuse(HKEY_CURRENT_USER, Below(path), rights, owner);
}

bool Value(const Text& path, const Text& name, DWORD type) {
  return standin::SetValue(HKEY_CURRENT_USER, Below(path), name, type);
}

bool Remove(const Text& path) { return standin::RemoveTree(HKEY_CURRENT_USER, Below(path)); }

bool CreateBelowLink(const Text& link, const Text& name) {
  return standin::CreateBelowLink(HKEY_CURRENT_USER, Below(link), name);
}

bool CreateCounted(const Text& parent, const Text& name) {
  return standin::CreateCounted(HKEY_CURRENT_USER, Below(parent), name);
}

bool CreateRaw(const Text& parent, const Text& name) {
  return standin::CreateRawKey(HKEY_CURRENT_USER, Below(parent), name);
}

}  // namespace build
}  // namespace contract
