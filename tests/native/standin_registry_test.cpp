// The stand-in's registry model where the contract (tests/contract) does not
// reach: the walk's delete by path on it, listing past index 0, the handle
// count, the owner rules the platform leaves open, and the ABI's sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/native/standin_fixture.h"

namespace {

using standin_test::StandinTest;

// The walk's delete: absent 2, a key with subkeys (a link among them or
// not) 5, then deleted once they are gone.
TEST_F(StandinTest, DeleteOfTheStoredKeyRefusesKeysWithSubkeysAndReportsAbsentOnes) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"p\\c"));
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"q"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"q\\link", HKEY_CURRENT_USER, u"p"));
  EXPECT_EQ(DeleteStored(u"p"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeleteStored(u"q"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(DeleteStored(u"p\\c"), ERROR_SUCCESS);
  EXPECT_EQ(DeleteStored(u"p\\c"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(DeleteStored(u"p"), ERROR_SUCCESS);
  EXPECT_EQ(DeleteStored(u"absent\\below"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"q\\link"));
  EXPECT_EQ(standin::OpenHandleCount(), 0U);
}

// Past the first: each index names the next key in order, until none is
// left.
TEST_F(StandinTest, EnumerationListsEachIndexInOrder) {
  for (const auto* name : {u"b", u"A", u"c"}) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, std::u16string(u"k\\") + name));
  }
  HKEY hKey = Open(u"k");
  std::u16string name;
  EXPECT_EQ(Enum(hKey, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"A");
  EXPECT_EQ(Enum(hKey, 2, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"c");
  EXPECT_EQ(Enum(hKey, 1, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"b");
  EXPECT_EQ(Enum(hKey, 3, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
}

TEST_F(StandinTest, HandlesAreCountedAndClosedOnce) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"h"));
  HKEY first = Open(u"h");
  HKEY second = Open(u"h");
  EXPECT_NE(first, second);
  EXPECT_EQ(standin::OpenHandleCount(), 2U);
  EXPECT_EQ(RegCloseKey(first), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(first), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
  EXPECT_EQ(standin::OpenHandleCount(), 0U);
  HKEY absent = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"nope", 0, KEY_READ, &absent), ERROR_FILE_NOT_FOUND);
}

// The owner rule: what a key's owner is granted whatever its security says.
// Wine's answers are measured; Windows' follow its documentation.
TEST_F(StandinTest, OwnerRuleDecidesWhatTheOwnerOfARefusingKeyIsGranted) {
  struct Row {
    const char* what;
    REGSAM denied;
    standin::Owner owner;
    standin::OwnerRule rule;
    REGSAM asked;
    LONG status;
  };
  using standin::Owner;
  using standin::OwnerRule;
  constexpr REGSAM kWriteDac = 0x00040000;
  const Row rows[] = {
      {"Wine: the owner deletes", DELETE, Owner::kUser, OwnerRule::kWine, DELETE, ERROR_SUCCESS},
      {"Wine: with a standard right beside", DELETE, Owner::kUser, OwnerRule::kWine, DELETE | READ_CONTROL | kWriteDac,
       ERROR_SUCCESS},
      {"Wine: not with a key right beside", DELETE, Owner::kUser, OwnerRule::kWine, DELETE | KEY_READ,
       ERROR_ACCESS_DENIED},
      {"Wine: refused reading stays refused", KEY_READ, Owner::kUser, OwnerRule::kWine, KEY_READ, ERROR_ACCESS_DENIED},
      {"Wine: refused reading leaves DELETE", KEY_READ, Owner::kUser, OwnerRule::kWine, DELETE, ERROR_SUCCESS},
      {"Wine: another owner's key", DELETE, Owner::kOther, OwnerRule::kWine, DELETE, ERROR_ACCESS_DENIED},
      {"Windows: no implicit DELETE", DELETE, Owner::kUser, OwnerRule::kWindows, DELETE, ERROR_ACCESS_DENIED},
      {"Windows: READ_CONTROL is the owner's", KEY_READ, Owner::kUser, OwnerRule::kWindows, READ_CONTROL,
       ERROR_SUCCESS},
      {"Windows: beside what the DACL grants", READ_CONTROL, Owner::kUser, OwnerRule::kWindows, DELETE | READ_CONTROL,
       ERROR_SUCCESS},
      {"Windows: not to another owner", READ_CONTROL, Owner::kOther, OwnerRule::kWindows, READ_CONTROL,
       ERROR_ACCESS_DENIED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    standin::Reset();
    standin::SetOwnerRule(row.rule);
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"k"));
    ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"k", row.denied, row.owner));
    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"k", REG_OPTION_OPEN_LINK, row.asked, &hKey), row.status);
    EXPECT_EQ(hKey != nullptr, row.status == ERROR_SUCCESS);
    if (hKey != nullptr) {
      EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    }
  }
  // A reset brings Wine's rule back.
  standin::SetOwnerRule(OwnerRule::kWindows);
  standin::Reset();
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"k"));
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"k", DELETE, Owner::kUser));
  EXPECT_EQ(DeleteStored(u"k"), ERROR_SUCCESS);
}

TEST_F(StandinTest, TypesHaveTheWindowsSizes) {
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2, "Windows ABI sizes");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HKEY_CURRENT_USER), 0x80000001U);
}

}  // namespace
