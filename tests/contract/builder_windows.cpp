// The contract's states built on the real registry: the platform's own
// calls, the Wine suite's tree builders where they fit, and a hive file
// loaded for the states only a hive holds.
#include <sddl.h>
#include <winternl.h>

#include <cwchar>
#include <string>
#include <vector>

#include "tests/contract/builder.h"
#include "tests/wine/key_handle.h"
#include "tests/wine/registry.h"

extern "C" NTSTATUS NTAPI NtCreateKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                                      ULONG TitleIndex, PUNICODE_STRING Class, ULONG CreateOptions, PULONG Disposition);

namespace contract {
namespace {

constexpr const wchar_t* kLinkValue = L"SymbolicLinkValue";
constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE

std::wstring W(const Text& text) { return std::wstring(text.begin(), text.end()); }
std::wstring Below(const Text& path) { return W(Scratch()) + L"\\" + W(path); }

// Keys given a refusal, whose security End opens up again before it
// removes them.
std::vector<std::wstring>& Refused() {
  static std::vector<std::wstring> refused;
  return refused;
}

using Handle = winetest::KeyHandle;

LONG SetSecurity(const std::wstring& path, const wchar_t* sddl, SECURITY_INFORMATION what) {
  Handle key;
  LONG status =
      RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), REG_OPTION_OPEN_LINK, WRITE_DAC | WRITE_OWNER, key.out());
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (status == ERROR_SUCCESS &&
      !ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    status = static_cast<LONG>(GetLastError());
  }
  if (status == ERROR_SUCCESS) {
    status = RegSetKeySecurity(key.get(), what, descriptor);
    LocalFree(descriptor);
  }
  return status;
}

std::string Ascii(const std::wstring& text) {
  std::string ascii;
  for (wchar_t unit : text) {
    ascii += static_cast<char>(unit);  // the contract's hive paths are ASCII
  }
  return ascii;
}

// The link's keys in the platform's text format of a hive, `key` as the file
// names it (separators doubled).
std::string LinkKeys(const std::string& key, HiveState state, const std::wstring& target) {
  std::string text = "[" + key + "] 0\n#link\n";
  if (state != HiveState::kNoValue) {
    text += "\"SymbolicLinkValue\"=hex(6):" + winetest::HexBytes(target) + "\n";
  }
  if (state == HiveState::kOtherValue) {
    text += "\"Other\"=\"x\"\n";
  }
  if (state == HiveState::kOwnSubkey) {
    text += "\n[" + key + "\\\\own] 0\n";
  }
  return text;
}

// A hive file whose root holds the link.
std::string HiveText(const std::wstring& name, HiveState state, const std::wstring& target) {
  return winetest::HiveHeader() + "[] 0\n\n" + LinkKeys(Ascii(name), state, target);
}

// Where the prefix holds a row's hive states, when REGDEL_CONTRACT_PREFIX_HIVES
// says it does.
const std::wstring kPrefixHives = L"Software\\ContractHive";
bool FromPrefix() { return GetEnvironmentVariableW(L"REGDEL_CONTRACT_PREFIX_HIVES", nullptr, 0) != 0; }

Text& CurrentScratch() {
  static Text scratch = u"Software\\Contract";
  return scratch;
}

// ntdll's create of `name` below an open key, by counted name.
LONG CreateCountedBelow(HKEY parent, const std::wstring& name) {
  UNICODE_STRING counted{static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                         static_cast<USHORT>(name.size() * sizeof(wchar_t)), const_cast<wchar_t*>(name.data())};
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.RootDirectory = parent;
  attributes.ObjectName = &counted;
  attributes.Attributes = kCaseInsensitive;
  HANDLE child = nullptr;
  const NTSTATUS status = NtCreateKey(&child, KEY_WRITE, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr);
  if (status == 0) {
    CloseHandle(child);
  }
  return static_cast<LONG>(RtlNtStatusToDosError(status));
}

}  // namespace

bool OnStandin() { return false; }

const Text& Scratch() { return CurrentScratch(); }

namespace build {

void Begin(const std::string& row) {
  if (FromPrefix()) {
    const std::wstring scratch = kPrefixHives + L"\\" + std::wstring(row.begin(), row.end());
    CurrentScratch() = Text(scratch.begin(), scratch.end());
    return;
  }
  End();
}

void End() {
  for (const std::wstring& path : Refused()) {
    SetSecurity(path, L"D:(A;;KA;;;WD)", DACL_SECURITY_INFORMATION);
  }
  Refused().clear();
  winetest::RemoveTree(W(Scratch()));
}

bool Key(const Text& path) {
  Handle key;
  return RegCreateKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                         nullptr, key.out(), nullptr) == ERROR_SUCCESS;
}

bool Link(const Text& path, const Text& target, DWORD type) {
  const std::wstring native = winetest::NativePath(Below(target));
  if (type != REG_LINK) {
    winetest::CreateLinkOfType(Below(path), native, type);
    return true;
  }
  Handle link;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                      KEY_WRITE | KEY_CREATE_LINK, nullptr, link.out(), nullptr) != ERROR_SUCCESS) {
    return false;
  }
  // The link's data is the bare path: no terminator.
  return RegSetValueExW(link.get(), kLinkValue, 0, REG_LINK, reinterpret_cast<const BYTE*>(native.data()),
                        static_cast<DWORD>(native.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool HiveLink(const Text& parent, const Text& name, HiveState state, const Text& target) {
  if (FromPrefix()) {
    Handle link;
    return RegOpenKeyExW(HKEY_CURRENT_USER, Below(parent + u"\\" + name).c_str(), REG_OPTION_OPEN_LINK, KEY_READ,
                         link.out()) == ERROR_SUCCESS;
  }
  return winetest::LoadHiveText(Below(parent), HiveText(W(name), state, winetest::NativePath(Below(target)))) ==
         ERROR_SUCCESS;
}

std::string PrefixHiveText(const std::string& row, const Text& parent, const Text& name, HiveState state,
                           const Text& target) {
  const std::wstring scratch = kPrefixHives + L"\\" + std::wstring(row.begin(), row.end());
  std::string key;
  for (char c : Ascii(scratch + L"\\" + W(parent) + L"\\" + W(name))) {
    key += c == '\\' ? std::string("\\\\") : std::string(1, c);
  }
  return "\n" + LinkKeys(key, state, winetest::NativePath(scratch + L"\\" + W(target)));
}

bool Deny(const Text& path, REGSAM rights, Owner owner) {
  // Everyone keeps WRITE_DAC, so that End can open the key up again.
  wchar_t sddl[64];
  swprintf(sddl, 64, L"O:%lsD:(D;;0x%lx;;;WD)(A;;KA;;;WD)", owner == Owner::kUser ? L"BA" : L"SY",
           static_cast<unsigned long>(rights));
  if (SetSecurity(Below(path), sddl, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION) != ERROR_SUCCESS) {
    return false;
  }
  Refused().push_back(Below(path));
  return true;
}

bool Value(const Text& path, const Text& name, DWORD type) {
  Handle key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Below(path).c_str(), REG_OPTION_OPEN_LINK, KEY_SET_VALUE, key.out()) !=
      ERROR_SUCCESS) {
    return false;
  }
  const DWORD data = 0;
  return RegSetValueExW(key.get(), W(name).c_str(), 0, type, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
         ERROR_SUCCESS;
}

bool Remove(const Text& path) { return winetest::RemoveTreeReport(Below(path)).empty(); }

bool CreateBelowLink(const Text& link, const Text& name) {
  Handle key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, Below(link).c_str(), REG_OPTION_OPEN_LINK, KEY_CREATE_SUB_KEY, key.out()) !=
      ERROR_SUCCESS) {
    return false;
  }
  Handle child;
  return RegCreateKeyExW(key.get(), W(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                         child.out(), nullptr) == ERROR_SUCCESS;
}

bool CreateCounted(const Text& parent, const Text& name) {
  Handle key;
  return RegOpenKeyExW(HKEY_CURRENT_USER, Below(parent).c_str(), 0, KEY_CREATE_SUB_KEY, key.out()) == ERROR_SUCCESS &&
         CreateCountedBelow(key.get(), W(name)) == ERROR_SUCCESS;
}

bool CreateRaw(const Text&, const Text&) { return false; }

}  // namespace build
}  // namespace contract
