// Reading a tree of the real registry back exactly as the platform lists
// it, and the comparison of two trees as lines.
#include "tests/wine/tree_read.h"

#include <gtest/gtest.h>
#include <winternl.h>

#include <set>
#include <utility>

#include "regtree/walk_facts.h"
#include "tests/real_registry/keys.h"
#include "tests/real_registry/scoped_key.h"
#include "tests/real_registry/text.h"

extern "C" NTSTATUS NTAPI NtQueryKey(HANDLE KeyHandle, int KeyInformationClass, PVOID KeyInformation, ULONG Length,
                                     PULONG ResultLength);

namespace winetest {
namespace {

using realreg::OpenBelow;
using realreg::Printable;
using realreg::ScopedKey;

constexpr int kKeyNameInformation = 3;

// The platform's full name of the open key.
std::wstring FullName(HKEY key) {
  std::vector<BYTE> buffer(4096);
  ULONG size = 0;
  if (NtQueryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) != 0) {
    ADD_FAILURE() << "NtQueryKey failed";
    return {};
  }
  const auto* info = reinterpret_cast<const ULONG*>(buffer.data());
  return std::wstring(reinterpret_cast<const wchar_t*>(info + 1), info[0] / sizeof(wchar_t));
}

// A key is a link when opening it as usual reaches another key, or none.
bool IsLink(HKEY parent, const std::wstring& name, HKEY self) {
  ScopedKey followed;
  if (OpenBelow(parent, name, KEY_QUERY_VALUE, true, followed) != ERROR_SUCCESS) {
    return true;
  }
  return FullName(followed.get()) != FullName(self);
}

std::wstring Child(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

std::vector<Value> Values(HKEY key) {
  std::vector<Value> values;
  DWORD maxName = 0;
  DWORD maxData = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    ADD_FAILURE() << "RegQueryInfoKeyW failed";
    return values;
  }
  for (DWORD index = 0;; ++index) {
    std::wstring name(maxName + 1, L'\0');
    DWORD nameSize = maxName + 1;
    Value value;
    value.data.resize(maxData);
    DWORD dataSize = maxData;
    const LONG status =
        RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &value.type, value.data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      ADD_FAILURE() << "RegEnumValueW failed with " << status;
      break;
    }
    name.resize(nameSize);
    value.name = std::move(name);
    value.data.resize(dataSize);
    values.push_back(std::move(value));
  }
  return values;
}

// Reads the key `opened` below `parent` (a counted name, or at the root a
// path), printed as `path`, under the name `name`.
std::optional<Key> Read(HKEY parent, const std::wstring& opened, const std::wstring& name, const std::wstring& path) {
  ScopedKey handle;
  const LONG status = OpenBelow(parent, opened, KEY_READ, false, handle);
  if (status == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot read " << Printable(path) << ": " << status;
    return std::nullopt;
  }
  Key key;
  key.name = name;
  key.values = Values(handle.get());
  if (IsLink(parent, opened, handle.get())) {
    for (const Value& value : key.values) {
      if (CompareStringOrdinal(value.name.c_str(), -1, kLinkValueName, -1, TRUE) == CSTR_EQUAL) {
        key.link.assign(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
      }
    }
    return key;
  }
  for (const std::wstring& subkey : realreg::SubkeyNames(handle.get())) {
    if (auto child = Read(handle.get(), subkey, subkey, Child(path, subkey))) {
      key.subkeys.push_back(std::move(*child));
    }
  }
  return key;
}

std::string ValueText(const Value& value) {
  std::string text = Printable(value.name) + ":" + std::to_string(value.type) + ":";
  if (value.type == REG_SZ || value.type == REG_LINK) {
    const auto* chars = reinterpret_cast<const wchar_t*>(value.data.data());
    return text + "\"" + Printable(std::wstring(chars, value.data.size() / sizeof(wchar_t))) + "\"";
  }
  static const char kHex[] = "0123456789abcdef";
  for (BYTE byte : value.data) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

void AppendTreeLines(const Key& key, const std::wstring& path, std::vector<std::string>& lines) {
  std::string line = Printable(path);
  if (!key.link.empty()) {
    line += " -> " + Printable(key.link);
  }
  for (const Value& value : key.values) {
    line += " " + ValueText(value);
  }
  lines.push_back(std::move(line));
  for (const Key& subkey : key.subkeys) {
    AppendTreeLines(subkey, Child(path, subkey.name), lines);
  }
}

}  // namespace

std::optional<Key> ReadTree(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  return Read(HKEY_CURRENT_USER, path, slash == std::wstring::npos ? path : path.substr(slash + 1), path);
}

std::vector<std::string> TreeLines(const std::optional<Key>& tree, const std::wstring& path) {
  std::vector<std::string> lines;
  if (tree) {
    AppendTreeLines(*tree, path, lines);
  }
  return lines;
}

std::vector<std::string> Changes(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  const std::set<std::string> want(expected.begin(), expected.end());
  const std::set<std::string> got(actual.begin(), actual.end());
  std::vector<std::string> changes;
  for (const std::string& line : expected) {
    if (got.count(line) == 0) {
      changes.push_back("missing: " + line);
    }
  }
  for (const std::string& line : actual) {
    if (want.count(line) == 0) {
      changes.push_back("unexpected: " + line);
    }
  }
  return changes;
}

}  // namespace winetest
