// Keys of the real registry reached by their parent's handle and counted
// name, and the removal of a whole tree that way.
#include "tests/real_registry/keys.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <utility>

#include "platform/platform.h"
#include "regtree/walk_facts.h"
#include "tests/real_registry/text.h"

// ntdll's key calls, which take a counted name relative to a parent handle.
// NtDeleteKey, which deletes the key behind a handle (the one way to delete
// a link rather than the key it points to), comes with the platform's
// header.
extern "C" {
NTSTATUS NTAPI NtCreateKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                           ULONG TitleIndex, PUNICODE_STRING Class, ULONG CreateOptions, PULONG Disposition);
NTSTATUS NTAPI NtOpenKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes);
}

namespace realreg {
namespace {

constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE
constexpr ULONG kOpenLink = 0x100;        // OBJ_OPENLINK

struct CountedName {
  explicit CountedName(const std::wstring& name)
      : text{static_cast<USHORT>(name.size() * sizeof(wchar_t)), static_cast<USHORT>(name.size() * sizeof(wchar_t)),
             const_cast<wchar_t*>(name.data())} {}
  OBJECT_ATTRIBUTES Below(HKEY parent, ULONG attributes) {
    OBJECT_ATTRIBUTES below{};
    below.Length = sizeof below;
    below.RootDirectory = parent;
    below.ObjectName = &text;
    below.Attributes = kCaseInsensitive | attributes;
    return below;
  }
  UNICODE_STRING text;
};

std::wstring Child(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

// Deletes the key `name` below `parent` (at the root, a path) with its
// subkeys, each reached through its parent's handle, as far as it can.
// Returns the first failure, or nothing.
std::string Remove(HKEY parent, const std::wstring& name, const std::wstring& path) {
  // One handle lists the key and deletes it, as a level of the walk's does.
  ScopedKey handle;
  const LONG status = OpenBelow(parent, name, kLevelAccess, false, handle);
  if (status == ERROR_FILE_NOT_FOUND) {
    return {};
  }
  if (status != ERROR_SUCCESS) {
    return "cannot open " + Printable(path) + " to remove it: " + std::to_string(status);
  }
  std::string failed;
  for (const std::wstring& subkey : SubkeyNames(handle.get())) {
    std::string failure = Remove(handle.get(), subkey, Child(path, subkey));
    if (failed.empty()) {
      failed = std::move(failure);
    }
  }
  const NTSTATUS deleted = NtDeleteKey(handle.get());
  if (deleted != 0 && failed.empty()) {
    failed = "cannot remove " + Printable(path) + ": status " + std::to_string(DosError(deleted));
  }
  return failed;
}

}  // namespace

LONG OpenBelow(HKEY parent, const std::wstring& name, REGSAM access, bool follow, ScopedKey& key) {
  if (parent == HKEY_CURRENT_USER) {
    return RegOpenKeyExW(parent, name.c_str(), follow ? 0 : REG_OPTION_OPEN_LINK, access, key.out());
  }
  CountedName counted(name);
  OBJECT_ATTRIBUTES attributes = counted.Below(parent, follow ? 0 : kOpenLink);
  return DosError(NtOpenKey(key.outHandle(), access, &attributes));
}

LONG CreateBelow(HKEY parent, const std::wstring& name, REGSAM access, ScopedKey& key) {
  CountedName counted(name);
  OBJECT_ATTRIBUTES attributes = counted.Below(parent, 0);
  return DosError(NtCreateKey(key.outHandle(), access, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr));
}

std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kLongestNameCch];
    DWORD size = kLongestNameCch;
    const LONG status = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      ADD_FAILURE() << "RegEnumKeyExW failed with " << status;
      break;
    }
    names.emplace_back(name, size);
  }
  return names;
}

void RemoveTree(const std::wstring& path) {
  const std::string failed = Remove(HKEY_CURRENT_USER, path, path);
  EXPECT_TRUE(failed.empty()) << failed;
}

std::string RemoveTreeReport(const std::wstring& path) { return Remove(HKEY_CURRENT_USER, path, path); }

std::string FirstNotAbsent(const std::vector<std::wstring>& paths) {
  for (const std::wstring& path : paths) {
    // The key itself, a link included: a link that leads nowhere is there.
    ScopedKey key;
    const LONG status = OpenNoFollow(path, KEY_QUERY_VALUE, key);
    if (status == ERROR_SUCCESS) {
      return "HKEY_CURRENT_USER\\" + Printable(path) + " exists";
    }
    if (status != ERROR_FILE_NOT_FOUND) {
      return "cannot tell whether HKEY_CURRENT_USER\\" + Printable(path) + " exists: its open failed with " +
             std::to_string(status);
    }
  }
  return {};
}

}  // namespace realreg
