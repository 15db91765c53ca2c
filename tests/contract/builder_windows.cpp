// The contract's states built on the real registry: the platform's own
// calls, the real-registry helpers the Wine suite shares, and a hive file
// loaded for the states only a hive holds.
#include <string>
#include <vector>

#include "regtree/walk_facts.h"
#include "tests/contract/actions.h"
#include "tests/contract/builder.h"
#include "tests/real_registry/hive.h"
#include "tests/real_registry/keys.h"
#include "tests/real_registry/scoped_key.h"
#include "tests/real_registry/security.h"

namespace contract {
namespace {

std::wstring W(const Text& text) { return std::wstring(text.begin(), text.end()); }
std::wstring Below(const Text& path) { return W(Scratch()) + L"\\" + W(path); }

// Keys given a refusal, whose security End opens up again before it
// removes them.
std::vector<std::wstring>& Refused() {
  // Deny adds to this list and End empties it, so it has to outlive the single calls of a row.
  static std::vector<std::wstring> refused;
  return refused;
}

// Hives whose keys no delete removes, which End unloads instead: a link
// without its value that holds a subkey lists it, and so cannot be deleted,
// but no open reaches the subkey. Such a state is never written into the
// prefix, which could not remove it either; it is loaded from a file in
// both runs.
bool Unremovable(HiveState state) { return state == HiveState::kNoValueOwnSubkey; }
std::vector<std::wstring>& Unloaded() {
  static std::vector<std::wstring> unloaded;
  return unloaded;
}

using realreg::ScopedKey;

std::string Ascii(const std::wstring& text) {
  std::string ascii;
  for (wchar_t unit : text) {
    ascii += static_cast<char>(unit);  // the contract's hive paths are ASCII
  }
  return ascii;
}

// The link's keys in a hive file's text, `key` as the file names it
// (separators doubled).
std::string LinkKeys(const std::string& key, HiveState state, const std::wstring& target) {
  // The loader makes a subkey named below a key it already holds as a link
  // in the link's target (and refuses it where the link has no value): a
  // subkey the link holds itself is named before the link.
  const bool noValue = state == HiveState::kNoValue || state == HiveState::kNoValueOwnSubkey;
  const std::string first = state == HiveState::kNoValueOwnSubkey ? "[" + key + "\\\\own] 0\n\n" : "";
  realreg::LinkKeys link{key, target, REG_LINK, !noValue};
  if (state == HiveState::kOtherValue) {
    link.ownValues.emplace_back("Other");
  }
  if (state == HiveState::kOwnSubkey) {
    link.ownSubkeys.emplace_back("own");
  }
  return first + realreg::LinkKeysText(link);
}

// A hive file whose root holds the link.
std::string HiveText(const std::wstring& name, HiveState state, const std::wstring& target) {
  return realreg::HiveText("[] 0\n\n" + LinkKeys(Ascii(name), state, target));
}

// Where the prefix holds a row's hive states, when REGDEL_CONTRACT_PREFIX_HIVES
// says it does.
const std::wstring kPrefixHives = L"Software\\ContractHive";
// Without a buffer the call returns the size the value needs, terminator included, so a variable
// that is set gives at least 1, even when empty.
bool FromPrefix() { return GetEnvironmentVariableW(L"REGDEL_CONTRACT_PREFIX_HIVES", nullptr, 0) != 0; }

// The text of one hive state of the row `row` for the prefix's user.reg,
// below the row's own scratch key, for the prefix to hold before its server
// starts. Empty for a state that the row must load and unload itself.
std::string PrefixHiveText(const std::string& row, const Text& parent, const Text& name, HiveState state,
                           const Text& target) {
  if (Unremovable(state)) {
    return {};
  }
  const std::wstring scratch = kPrefixHives + L"\\" + std::wstring(row.begin(), row.end());
  std::string key;
  for (char c : Ascii(scratch + L"\\" + W(parent) + L"\\" + W(name))) {
    key += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return "\n" + LinkKeys(key, state, realreg::NativePath(scratch + L"\\" + W(target)));
}

// Begin may point this at a key of the row's own; Below reads it on each call, so the paths
// follow.
Text& CurrentScratch() {
  static Text scratch = u"Software\\Contract";
  return scratch;
}

}  // namespace

bool OnStandin() { return false; }

const Text& Scratch() { return CurrentScratch(); }

namespace build {

void Begin(const std::string& row) {
  if (FromPrefix()) {
    // Must spell the same path as PrefixHiveText, which wrote the row's states there. The return
    // below skips End, which would remove those states before the row could see them.
    const std::wstring scratch = kPrefixHives + L"\\" + std::wstring(row.begin(), row.end());
    CurrentScratch() = Text(scratch.begin(), scratch.end());
    return;
  }
  // Clears what an interrupted run may have left at the shared scratch key.
  End();
}

void End() {
  for (const std::wstring& path : Refused()) {
    realreg::SetSecurity(path, L"D:(A;;KA;;;WD)", DACL_SECURITY_INFORMATION);
  }
  Refused().clear();
  for (const std::wstring& path : Unloaded()) {
    RegUnLoadKeyW(HKEY_CURRENT_USER, path.c_str());  // what stays, the removal below reports
  }
  Unloaded().clear();
  realreg::RemoveTree(W(Scratch()));
}

bool Key(const Text& path) {
  ScopedKey key;
  return RegCreateKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                         nullptr, key.out(), nullptr) == ERROR_SUCCESS;
}

bool Link(const Text& path, const Text& target, DWORD type) {
  const std::wstring native = realreg::NativePath(Below(target));
  if (type != REG_LINK) {
    // The platform lets no one set a link value of another type: a hive
    // file holds it.
    return realreg::LoadHiveText(Below(path), realreg::HiveText(realreg::LinkKeysText({"", native, type}))) ==
           ERROR_SUCCESS;
  }
  ScopedKey link;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                      KEY_WRITE | KEY_CREATE_LINK, nullptr, link.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The link's data is the bare path: no terminator.
  return RegSetValueExW(link.get(), kLinkValueName, 0, REG_LINK, reinterpret_cast<const BYTE*>(native.data()),
                        static_cast<DWORD>(native.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool HiveLink(const Text& parent, const Text& name, HiveState state, const Text& target) {
  if (FromPrefix() && !Unremovable(state)) {
    ScopedKey link;
    return RegOpenKeyExW(HKEY_CURRENT_USER, Below(parent + u"\\" + name).c_str(), REG_OPTION_OPEN_LINK, KEY_READ,
                         link.out()) == ERROR_SUCCESS;
  }
  if (realreg::LoadHiveText(Below(parent), HiveText(W(name), state, realreg::NativePath(Below(target)))) !=
      ERROR_SUCCESS) {
    return false;
  }
  if (Unremovable(state)) {
    Unloaded().push_back(Below(parent));
  }
  return true;
}

bool Refuse(const Text& path, REGSAM rights, Owner owner) {
  if (realreg::Refuse(Below(path), rights, owner) != ERROR_SUCCESS) {
    return false;
  }
  Refused().push_back(Below(path));
  return true;
}

bool Value(const Text& path, const Text& name, DWORD type) {
  ScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), REG_OPTION_OPEN_LINK, KEY_SET_VALUE, key.out()) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD data = 0;
  return RegSetValueExW(key.get(), W(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
         ERROR_SUCCESS;
}

bool Remove(const Text& path) { return realreg::RemoveTreeReport(Below(path)).empty(); }

bool CreateBelowLink(const Text& link, const Text& name) {
  ScopedKey key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Below(link).c_str(), REG_OPTION_OPEN_LINK, KEY_CREATE_SUB_KEY, key.out()) !=
      ERROR_SUCCESS) {
    return false;
  }
  ScopedKey child;
  return RegCreateKeyExW(key.get(), W(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         child.out(), nullptr) == ERROR_SUCCESS;
}

bool CreateCounted(const Text& parent, const Text& name) {
  ScopedKey key;
  ScopedKey child;
  return RegOpenKeyExW(HKEY_CURRENT_USER, Below(parent).c_str(), 0, KEY_CREATE_SUB_KEY, key.out()) == ERROR_SUCCESS &&
         realreg::CreateBelow(key.get(), W(name), KEY_WRITE, child) == ERROR_SUCCESS;
}

// The rows that need this are marked kStandinOnly, and RowsHere leaves them out on the real
// registry.
bool CreateRaw(const Text&, const Text&) { return false; }

}  // namespace build

std::string PrefixHives() {
  std::string text;
  for (const Row& row : Rows()) {
    for (const Action& action : row.actions) {
      if (action.build == Build::kHive) {
        text += PrefixHiveText(row.name, action.path, u"l", action.hive, action.other);
      }
    }
  }
  return text;
}

}  // namespace contract
