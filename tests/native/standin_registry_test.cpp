// The stand-in's registry where the contract (tests/contract) does not
// reach: the walk's delete by path on it, listings past index 0, the count
// of open handles, both owner rules that the platform leaves open, and the
// sizes of the ABI.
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

// The owner rule Windows documents, which the platform may follow instead
// of Wine's (the contract holds Wine's): an owner's implicit rights are
// READ_CONTROL and WRITE_DAC, beside what the DACL grants.
TEST_F(StandinTest, WindowsOwnerRuleGrantsTheOwnerNoImplicitDelete) {
  struct Row {
    const char* what;
    REGSAM denied;
    standin::Owner owner;
    REGSAM asked;
    LONG status;
  };
  using standin::Owner;
  using standin::OwnerRule;
  const Row rows[] = {
      {"no implicit DELETE", DELETE, Owner::kUser, DELETE, ERROR_ACCESS_DENIED},
      {"READ_CONTROL is the owner's", KEY_READ, Owner::kUser, READ_CONTROL, ERROR_SUCCESS},
      {"beside what the DACL grants", READ_CONTROL, Owner::kUser, DELETE | READ_CONTROL, ERROR_SUCCESS},
      {"not to another owner", READ_CONTROL, Owner::kOther, READ_CONTROL, ERROR_ACCESS_DENIED},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    standin::Reset();
    standin::SetOwnerRule(OwnerRule::kWindows);
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"k"));
    ASSERT_TRUE(standin::Refuse(HKEY_CURRENT_USER, u"k", row.denied, row.owner));
    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"k", REG_OPTION_OPEN_LINK, row.asked, &hKey), row.status);
    EXPECT_EQ(hKey != nullptr, row.status == ERROR_SUCCESS);
    if (hKey != nullptr) {
      EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    }
  }
  // A reset brings Wine's rule back: the user's own key is deleted.
  standin::SetOwnerRule(OwnerRule::kWindows);
  standin::Reset();
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"k"));
  ASSERT_TRUE(standin::Refuse(HKEY_CURRENT_USER, u"k", DELETE, Owner::kUser));
  EXPECT_EQ(DeleteStored(u"k"), ERROR_SUCCESS);
}

TEST_F(StandinTest, TypesHaveTheWindowsSizes) {
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2, "Windows ABI sizes");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HKEY_CURRENT_USER), 0x80000001U);
}

}  // namespace
