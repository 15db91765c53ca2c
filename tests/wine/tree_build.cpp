// Building a tree plan (tests/support/tree_plan.h) on the real registry:
// its keys, names holding NUL units among them, links, values, and the
// refusals made last and undone after.
#include "tests/wine/tree_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "regtree/walk_facts.h"
#include "tests/real_registry/hive.h"
#include "tests/real_registry/keys.h"
#include "tests/real_registry/scoped_key.h"
#include "tests/real_registry/security.h"
#include "tests/real_registry/text.h"

namespace winetest {
namespace {

using realreg::NativePath;
using realreg::Printable;
using realreg::ScopedKey;
using realreg::Wide;

std::wstring Child(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

// A hive file whose root is the link as `link` plans it, pointing at the
// native path `target`.
std::string LinkHive(const support::LinkPlan& link, const std::wstring& target) {
  const auto ascii = [](const std::u16string& name) { return std::string(name.begin(), name.end()); };
  realreg::LinkKeys keys{"", target, link.valueType, !link.withoutValue};
  for (const std::u16string& name : link.ownValues) {
    keys.ownValues.push_back(ascii(name));
  }
  for (const std::u16string& name : link.ownSubkeys) {
    keys.ownSubkeys.push_back(ascii(name));
  }
  return realreg::HiveText(realreg::LinkKeysText(keys));
}

// Loads the hive file of `text` at `path`, which must be absent.
void LoadHive(const std::wstring& path, const std::string& text) {
  ASSERT_EQ(realreg::LoadHiveText(path, text), ERROR_SUCCESS) << "cannot load a link at " << Printable(path);
}

}  // namespace

void CreateKey(const std::wstring& path) {
  ScopedKey handle;
  const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                      nullptr, handle.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(path);
}

void CreateNamed(const std::wstring& path, const std::vector<std::wstring>& names) {
  ScopedKey parent;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                nullptr, parent.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(path);
  std::wstring created = path;
  for (const std::wstring& name : names) {
    created = Child(created, name);
    ScopedKey child;
    status = realreg::CreateBelow(parent.get(), name, KEY_WRITE, child);
    ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(created);
    std::swap(*parent.out(), *child.out());
  }
}

void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& data) {
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_SZ, data.c_str(), bytes);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

void SetText(const std::wstring& path, const std::wstring& name, DWORD type, const std::wstring& text) {
  const auto bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), type, text.data(), bytes);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

void SetDword(const std::wstring& path, const std::wstring& name, DWORD data) {
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_DWORD, &data, sizeof data);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

void CreateLink(const std::wstring& path, const std::wstring& target) {
  ScopedKey handle;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                KEY_WRITE | KEY_CREATE_LINK, nullptr, handle.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create the link " << Printable(path);
  // The link's data is the bare path: no terminator.
  status = RegSetValueExW(handle.get(), kLinkValueName, 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                          static_cast<DWORD>(target.size() * sizeof(wchar_t)));
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot point " << Printable(path) << " at " << Printable(target);
}

void CreateLinkOfType(const std::wstring& path, const std::wstring& target, DWORD type) {
  ASSERT_NO_FATAL_FAILURE(LoadHive(path, LinkHive(support::LinkPlan().OfType(type), target)));
}

void LoadLink(const support::LinkPlan& link) {
  const std::wstring path = Wide(link.path);
  // A hive is loaded below a key that is there.
  ASSERT_NO_FATAL_FAILURE(CreateKey(path.substr(0, path.rfind(L'\\'))));
  ASSERT_NO_FATAL_FAILURE(LoadHive(path, LinkHive(link, NativePath(Wide(link.to)))));
}

SavedSecurity Refuse(const std::wstring& path, REGSAM rights, support::Owner owner) {
  SavedSecurity saved{path, {}};
  EXPECT_EQ(realreg::ReadSecurity(path, realreg::kOwnerAndDacl, saved.descriptor), ERROR_SUCCESS)
      << "cannot read the security of " << Printable(path);
  const LONG status = realreg::Refuse(path, rights, owner);
  EXPECT_EQ(status, ERROR_SUCCESS) << "cannot restrict " << Printable(path);
  return saved;
}

void Restore(const SavedSecurity& saved) {
  const LONG status = realreg::SetSecurity(saved.path, saved.descriptor.data(), realreg::kOwnerAndDacl);
  EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
      << "cannot restore the security of " << Printable(saved.path) << ": " << status;
}

std::vector<SavedSecurity> RefuseAll(const support::TreePlan& plan) {
  std::vector<SavedSecurity> saved;
  for (const support::Refusal& refusal : plan.Refusals()) {
    saved.push_back(Refuse(Wide(refusal.path), refusal.rights, refusal.owner));
  }
  return saved;
}

void BuildTree(const support::TreePlan& plan) {
  for (const std::u16string& path : plan.keys) {
    const std::wstring wide = Wide(path);
    // The names from the first that holds a NUL unit on are created by
    // their counted names, below the part of the path a string carries.
    const std::size_t nul = wide.find(L'\0');
    if (nul == std::wstring::npos) {
      ASSERT_NO_FATAL_FAILURE(CreateKey(wide));
      continue;
    }
    const std::size_t cut = wide.rfind(L'\\', nul);
    ASSERT_NE(cut, std::wstring::npos) << "a NUL unit in the first name of " << Printable(wide);
    std::vector<std::wstring> names;
    for (std::size_t begin = cut + 1; begin <= wide.size();) {
      const std::size_t end = std::min(wide.find(L'\\', begin), wide.size());
      names.push_back(wide.substr(begin, end - begin));
      begin = end + 1;
    }
    ASSERT_NO_FATAL_FAILURE(CreateNamed(wide.substr(0, cut), names));
  }
  for (const support::LinkPlan& link : plan.links) {
    if (link.FromHive()) {
      ASSERT_NO_FATAL_FAILURE(LoadLink(link));
    } else {
      ASSERT_NO_FATAL_FAILURE(CreateLink(Wide(link.path), NativePath(Wide(link.to))));
    }
  }
  for (const support::ValuePlan& value : plan.values) {
    if (value.type == REG_DWORD) {
      ASSERT_NO_FATAL_FAILURE(SetDword(Wide(value.path), Wide(value.name), value.number));
    } else if (value.type == REG_SZ) {
      ASSERT_NO_FATAL_FAILURE(SetString(Wide(value.path), Wide(value.name), Wide(value.text)));
    } else {
      ASSERT_NO_FATAL_FAILURE(SetText(Wide(value.path), Wide(value.name), value.type, Wide(value.text)));
    }
  }
  for (const std::u16string& path : plan.linkValued) {
    ASSERT_NO_FATAL_FAILURE(SetString(Wide(path), kLinkValueName, L""));
  }
}

}  // namespace winetest
