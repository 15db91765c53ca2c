// The stand-in behaves as the walk relies on the platform to behave: where
// it models the platform, as measured on Wine 8.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "regtree/delete_tree.h"
#include "tests/support/standin_harness.h"

namespace {

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::Reset(); }
  void TearDown() override { standin::Reset(); }

  static HKEY Open(const std::u16string& path, DWORD options = 0, REGSAM access = KEY_READ) {
    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), options, access, &hKey), ERROR_SUCCESS);
    return hKey;
  }

  // The walk's own delete of the key stored at the path: opened as a link
  // to delete it, and deleted through that handle, which it closes.
  static LONG DeleteStored(const std::u16string& path) {
    const std::size_t open = standin::OpenHandleCount();
    const LONG status = DeleteStoredKey(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(standin::OpenHandleCount(), open) << "the delete's handle was not closed";
    return status;
  }

  static LONG Enum(HKEY hKey, DWORD index, std::u16string& name, DWORD cch = MAX_PATH) {
    WCHAR buffer[MAX_PATH + 1] = {};
    FILETIME ft{};
    const LONG status = RegEnumKeyExW(hKey, index, buffer, &cch, nullptr, nullptr, nullptr, &ft);
    if (status == ERROR_SUCCESS) {
      EXPECT_EQ(cch, std::u16string(buffer).size());
    }
    name = buffer;
    return status;
  }
};

TEST_F(StandinTest, NamesAreCaseInsensitiveAndCasePreserving) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"Software\\MiXed"));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"SOFTWARE\\mixed"));
  HKEY hKey = Open(u"software");
  std::u16string name;
  EXPECT_EQ(Enum(hKey, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"MiXed");
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
}

TEST_F(StandinTest, EmptyPathComponentsAreSkipped) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"a\\\\b\\"));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"a\\b"));
  HKEY hKey = Open(u"a\\b\\");
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  EXPECT_EQ(DeleteStored(u"a\\\\b\\"), ERROR_SUCCESS);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"a\\b"));
}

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

// NtDeleteKey's own statuses, each as Wine returns it.
TEST_F(StandinTest, DeleteThroughAHandle) {
  // What the handle went through first.
  enum class Before { kNothing, kDeleted, kDeletedElsewhere, kReplaced, kClosed };
  enum class Key { kLeaf, kWithSubkey };
  enum class After { kGone, kStays };  // what stands at the key's path after the delete
  struct Row {
    const char* what;
    REGSAM access;  // of the handle deleted through
    Before before;
    NTSTATUS status;
    Key key;
    After after;
  };
  const Row rows[] = {
      {"leaf", DELETE, Before::kNothing, STATUS_SUCCESS, Key::kLeaf, After::kGone},
      {"handle without DELETE", KEY_READ, Before::kNothing, STATUS_ACCESS_DENIED, Key::kLeaf, After::kStays},
      {"key with a subkey", DELETE, Before::kNothing, STATUS_ACCESS_DENIED, Key::kWithSubkey, After::kStays},
      {"already deleted through it", DELETE, Before::kDeleted, STATUS_SUCCESS, Key::kLeaf, After::kGone},
      {"already deleted through another handle", DELETE, Before::kDeletedElsewhere, STATUS_SUCCESS, Key::kLeaf,
       After::kGone},
      // Wine's answer: success, and the new key at the path stays.
      {"deleted elsewhere and a new key put at its path", DELETE, Before::kReplaced, STATUS_SUCCESS, Key::kLeaf,
       After::kStays},
      {"closed handle", DELETE, Before::kClosed, STATUS_INVALID_HANDLE, Key::kLeaf, After::kStays},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    standin::Reset();
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, row.key == Key::kWithSubkey ? u"k\\sub" : u"k"));
    HKEY hKey = Open(u"k", REG_OPTION_OPEN_LINK, row.access);
    if (row.before == Before::kDeleted) {
      EXPECT_EQ(NtDeleteKey(hKey), STATUS_SUCCESS);
    }
    if (row.before == Before::kDeletedElsewhere || row.before == Before::kReplaced) {
      EXPECT_EQ(DeleteStored(u"k"), ERROR_SUCCESS);
    }
    if (row.before == Before::kReplaced) {
      ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"k"));
    }
    if (row.before == Before::kClosed) {
      EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    }
    EXPECT_EQ(NtDeleteKey(hKey), row.status);
    EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, u"k"), row.after == After::kStays);
    if (row.before != Before::kClosed) {
      EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    }
    EXPECT_EQ(standin::OpenHandleCount(), 0U);
  }
  // A predefined root is no handle of an opened key.
  EXPECT_EQ(NtDeleteKey(HKEY_CURRENT_USER), STATUS_INVALID_HANDLE);
  EXPECT_EQ(NtDeleteKey(nullptr), STATUS_INVALID_HANDLE);
}

// As Wine maps them; an unknown status has no message.
TEST_F(StandinTest, DeleteStatusesMapToRegistryStatuses) {
  const struct {
    NTSTATUS status;
    ULONG mapped;
  } rows[] = {
      {STATUS_SUCCESS, ERROR_SUCCESS},
      {STATUS_ACCESS_DENIED, ERROR_ACCESS_DENIED},
      {STATUS_CANNOT_DELETE, ERROR_ACCESS_DENIED},
      {STATUS_OBJECT_NAME_NOT_FOUND, ERROR_FILE_NOT_FOUND},
      {STATUS_INVALID_HANDLE, ERROR_INVALID_HANDLE},
      {STATUS_KEY_DELETED, ERROR_KEY_DELETED},
      {STATUS_UNSUCCESSFUL, ERROR_GEN_FAILURE},
      {STATUS_INVALID_PARAMETER, ERROR_INVALID_PARAMETER},
      // The customer bit: passed through, so -7 stays -7.
      {static_cast<NTSTATUS>(-7), static_cast<ULONG>(-7)},
      {static_cast<NTSTATUS>(0x12345678), ERROR_MR_MID_NOT_FOUND},
      {static_cast<NTSTATUS>(0xDEADBEEFU), ERROR_MR_MID_NOT_FOUND},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RtlNtStatusToDosError(row.status), row.mapped) << std::hex << row.status;
  }
}

TEST_F(StandinTest, EnumerationListsInStableOrderAndSaysWhenNothingFits) {
  for (const auto* name : {u"b", u"A", u"c"}) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, std::u16string(u"k\\") + name));
  }
  HKEY hKey = Open(u"k");
  std::u16string name;
  EXPECT_EQ(Enum(hKey, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"A");
  EXPECT_EQ(Enum(hKey, 2, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"c");
  EXPECT_EQ(Enum(hKey, 3, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(Enum(hKey, 0, name, 1), ERROR_MORE_DATA);
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
}

TEST_F(StandinTest, HandleOfADeletedKeySaysSo) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"gone"));
  HKEY hKey = Open(u"gone");
  EXPECT_EQ(DeleteStored(u"gone"), ERROR_SUCCESS);
  std::u16string name;
  EXPECT_EQ(Enum(hKey, 0, name), ERROR_KEY_DELETED);
  EXPECT_EQ(RegQueryValueExW(hKey, u"SymbolicLinkValue", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  // A new key at the same path, with a subkey, is not the handle's.
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"gone\\new"));
  EXPECT_EQ(Enum(hKey, 0, name), ERROR_KEY_DELETED);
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

// The tree of the open tables below: an ordinary key with a subkey, a
// leaf, links to each, a dangling one, all outside each other.
void BuildLinkTree() {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"target\\inside"));
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"leaf"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"tree\\toTarget", HKEY_CURRENT_USER, u"target"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"tree\\toLeaf", HKEY_CURRENT_USER, u"leaf"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"tree\\dangling", HKEY_CURRENT_USER, u"absent"));
}

// Opened for DELETE, with REG_OPTION_OPEN_LINK or without: which key the
// handle's delete removes. As a link, the last component is the key stored
// there; a link earlier in the path is followed all the same.
TEST_F(StandinTest, OpenForDeleteNamesTheStoredKeyOnlyAsALink) {
  struct Row {
    const char16_t* path;
    DWORD options;
    LONG open;
    const char16_t* gone;  // the one key the delete removes
  };
  const Row rows[] = {
      {u"leaf", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"leaf"},
      {u"leaf", 0, ERROR_SUCCESS, u"leaf"},
      {u"tree\\toLeaf", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"tree\\toLeaf"},
      {u"tree\\toLeaf", 0, ERROR_SUCCESS, u"leaf"},
      {u"tree\\dangling", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"tree\\dangling"},
      {u"tree\\dangling", 0, ERROR_FILE_NOT_FOUND, nullptr},
      {u"absent", REG_OPTION_OPEN_LINK, ERROR_FILE_NOT_FOUND, nullptr},
      {u"tree\\toTarget\\inside", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"target\\inside"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(support::Utf8(row.path) + ", options " + std::to_string(row.options));
    standin::Reset();
    ASSERT_NO_FATAL_FAILURE(BuildLinkTree());
    const auto before = standin::ListTree(HKEY_CURRENT_USER, u"");
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, row.path, row.options, DELETE, &hKey), row.open);
    if (row.open != ERROR_SUCCESS) {
      continue;
    }
    EXPECT_EQ(NtDeleteKey(hKey), STATUS_SUCCESS);
    EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
    auto expected = before;
    expected.erase(std::remove(expected.begin(), expected.end(), std::u16string(row.gone)), expected.end());
    EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, u""), expected);
    EXPECT_EQ(expected.size() + 1, before.size());
  }
}

// As on Wine, a link that leads back to itself, met anywhere on the path,
// refuses the open as an invalid parameter rather than saying "not found".
TEST_F(StandinTest, LoopingLinkRefusesTheOpen) {
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"loop", HKEY_CURRENT_USER, u"loop"));
  HKEY hKey = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"loop", 0, KEY_READ, &hKey), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"loop\\x", REG_OPTION_OPEN_LINK, DELETE, &hKey), ERROR_INVALID_PARAMETER);
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"loop", REG_OPTION_OPEN_LINK, DELETE, &hKey), ERROR_SUCCESS);
  EXPECT_EQ(NtDeleteKey(hKey), STATUS_SUCCESS);
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"loop"));
}

// Opened for KEY_READ: what the handle lists and what it says of the link
// value. A link opened as a link lists nothing of its own and has the
// value; opened through, it is its target.
TEST_F(StandinTest, OpenForReadingNamesTheStoredKeyOnlyAsALink) {
  struct Row {
    const char16_t* path;
    DWORD options;
    LONG open;
    const char16_t* listed;  // at index 0; empty: nothing
    LONG linkValue;          // the query of SymbolicLinkValue
  };
  const Row rows[] = {
      {u"target", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"inside", ERROR_FILE_NOT_FOUND},
      {u"target", 0, ERROR_SUCCESS, u"inside", ERROR_FILE_NOT_FOUND},
      {u"tree\\toTarget", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"", ERROR_SUCCESS},
      {u"tree\\toTarget", 0, ERROR_SUCCESS, u"inside", ERROR_FILE_NOT_FOUND},
      {u"tree\\dangling", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"", ERROR_SUCCESS},
      {u"tree\\dangling", 0, ERROR_FILE_NOT_FOUND, u"", 0},
      {u"absent", REG_OPTION_OPEN_LINK, ERROR_FILE_NOT_FOUND, u"", 0},
      {u"tree\\toTarget\\inside", REG_OPTION_OPEN_LINK, ERROR_SUCCESS, u"", ERROR_FILE_NOT_FOUND},
  };
  ASSERT_NO_FATAL_FAILURE(BuildLinkTree());
  const auto tree = standin::ListTree(HKEY_CURRENT_USER, u"");
  for (const Row& row : rows) {
    SCOPED_TRACE(support::Utf8(row.path) + ", options " + std::to_string(row.options));
    HKEY hKey = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, row.path, row.options, KEY_READ, &hKey), row.open);
    if (row.open != ERROR_SUCCESS) {
      continue;
    }
    std::u16string name;
    EXPECT_EQ(Enum(hKey, 0, name), *row.listed != u'\0' ? ERROR_SUCCESS : ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(name, row.listed);
    DWORD type = REG_NONE;
    EXPECT_EQ(RegQueryValueExW(hKey, u"SymbolicLinkValue", nullptr, &type, nullptr, nullptr), row.linkValue);
    if (row.linkValue == ERROR_SUCCESS) {
      EXPECT_EQ(type, static_cast<DWORD>(REG_LINK));
    }
    // Not opened for DELETE: its delete is refused.
    EXPECT_EQ(NtDeleteKey(hKey), STATUS_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  }
  EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, u""), tree);
}

// A link's value answers with its own type, whatever it is, and the link is
// followed all the same; an ordinary key may carry a value of that name and
// stays an ordinary key. A link holds no other value.
TEST_F(StandinTest, LinkValueOfAnyTypeIsFollowedAndAnOrdinaryKeyMayCarryOne) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"target\\inside"));
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"plain\\own"));
  ASSERT_TRUE(standin::SetValue(HKEY_CURRENT_USER, u"plain", u"SymbolicLinkValue", REG_SZ));
  for (const DWORD type : {static_cast<DWORD>(REG_SZ), static_cast<DWORD>(REG_NONE)}) {
    SCOPED_TRACE(type);
    ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"link", HKEY_CURRENT_USER, u"target", type));
    EXPECT_FALSE(standin::SetValue(HKEY_CURRENT_USER, u"link", u"Other", REG_SZ));
    HKEY link = Open(u"link", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE);
    DWORD got = REG_LINK;
    EXPECT_EQ(RegQueryValueExW(link, u"SymbolicLinkValue", nullptr, &got, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(got, type);
    EXPECT_EQ(RegCloseKey(link), ERROR_SUCCESS);
    HKEY followed = Open(u"link");
    std::u16string name;
    EXPECT_EQ(Enum(followed, 0, name), ERROR_SUCCESS);
    EXPECT_EQ(name, u"inside");
    EXPECT_EQ(RegCloseKey(followed), ERROR_SUCCESS);
    EXPECT_EQ(DeleteStored(u"link"), ERROR_SUCCESS);
  }
  HKEY plain = Open(u"plain");
  DWORD got = REG_NONE;
  EXPECT_EQ(RegQueryValueExW(plain, u"symboliclinkvalue", nullptr, &got, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(got, static_cast<DWORD>(REG_SZ));
  std::u16string name;
  EXPECT_EQ(Enum(plain, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"own");
  EXPECT_EQ(RegCloseKey(plain), ERROR_SUCCESS);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"target\\inside"));
}

TEST_F(StandinTest, OrdinaryKeyHasNoLinkValue) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"plain"));
  HKEY hKey = Open(u"plain", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE);
  DWORD type = REG_NONE;
  EXPECT_EQ(RegQueryValueExW(hKey, u"SymbolicLinkValue", nullptr, &type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
}

// As on the platform: a listed name is counted, NUL units and all, and a
// terminator follows it; one that does not fit writes nothing.
TEST_F(StandinTest, NamesAreListedWholeWithTheirCountedLength) {
  const std::u16string nulInside = std::u16string(u"ab") + u'\0' + u"c";
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"n\\" + nulInside));
  ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, u"raw", u""));
  ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, u"raw", u"x\\y"));
  struct Row {
    const char16_t* parent;
    DWORD index;
    DWORD cch;
    LONG status;
    std::u16string written;  // then a terminator, or nothing at all
  };
  const Row rows[] = {
      {u"n", 0, MAX_PATH, ERROR_SUCCESS, nulInside},
      {u"n", 0, 5, ERROR_SUCCESS, nulInside},
      {u"n", 0, 4, ERROR_MORE_DATA, u""},
      {u"raw", 0, MAX_PATH, ERROR_SUCCESS, u""},
      {u"raw", 1, MAX_PATH, ERROR_SUCCESS, u"x\\y"},
  };
  for (const Row& row : rows) {
    HKEY hKey = Open(row.parent);
    WCHAR buffer[MAX_PATH];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    DWORD cch = row.cch;
    EXPECT_EQ(RegEnumKeyExW(hKey, row.index, buffer, &cch, nullptr, nullptr, nullptr, nullptr), row.status);
    if (row.status == ERROR_SUCCESS) {
      EXPECT_EQ(std::u16string(buffer, cch), row.written);
      EXPECT_EQ(buffer[cch], u'\0');
    } else {
      EXPECT_EQ(cch, row.cch);
      EXPECT_EQ(buffer[0], u'#');
    }
    EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  }
  // Through a null-terminated path, a name that starts with NUL names the
  // parent itself.
  HKEY parent = Open(u"n\\" + std::u16string(1, u'\0') + u"x");
  EXPECT_EQ(RegCloseKey(parent), ERROR_SUCCESS);
}

// A key's refusal is its own: a link opened as a link answers with the
// link's security, opened through with its target's.
TEST_F(StandinTest, RefusedRightsBelongToTheKeyThatIsOpened) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"target"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"link", HKEY_CURRENT_USER, u"target"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"nowhere", HKEY_CURRENT_USER, u"absent"));
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"link", KEY_QUERY_VALUE));
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"nowhere", KEY_QUERY_VALUE));
  const auto open = [](const char16_t* path, DWORD options, REGSAM access) {
    HKEY hKey = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, path, options, access, &hKey);
    if (status == ERROR_SUCCESS) {
      RegCloseKey(hKey);
    }
    return status;
  };
  EXPECT_EQ(open(u"link", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"link", REG_OPTION_OPEN_LINK, KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"link", REG_OPTION_OPEN_LINK, DELETE), ERROR_SUCCESS);
  // Two rights at once are refused where either is.
  EXPECT_EQ(open(u"link", REG_OPTION_OPEN_LINK, DELETE | KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"link", 0, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(open(u"nowhere", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"nowhere", 0, KEY_QUERY_VALUE), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"target", KEY_QUERY_VALUE | DELETE));
  EXPECT_EQ(open(u"link", 0, KEY_QUERY_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"target", 0, KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"link", 0, DELETE), ERROR_ACCESS_DENIED);
  // The link itself grants DELETE: it goes, and its target stays.
  EXPECT_EQ(DeleteStored(u"link"), ERROR_SUCCESS);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"target"));
  // Refused by the link itself, DELETE is refused to the link's own open,
  // not to reading it.
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"kept", HKEY_CURRENT_USER, u"target"));
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"kept", DELETE));
  EXPECT_EQ(DeleteStored(u"kept"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"kept", REG_OPTION_OPEN_LINK, KEY_READ), ERROR_SUCCESS);
  EXPECT_EQ(open(u"kept", REG_OPTION_OPEN_LINK, DELETE | KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"kept"));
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

// Faults pick calls by operation, path (case-insensitively), the rights a
// call asks for or its handle holds, and number; a delete is described by
// its handle's path and access.
TEST_F(StandinTest, FaultsMatchByOperationPathAccessAndCallNumber) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"f\\a"));
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"f\\b"));
  standin::SetTracing(true);
  standin::AddFault(
      standin::Fault::On(standin::Op::OpenKey).At(u"F\\A").WithAccess(DELETE).Once().Returning(ERROR_ACCESS_DENIED));
  standin::AddFault(standin::Fault::On(standin::Op::DeleteKey).FromCall(8).Returning(STATUS_KEY_DELETED));
  const auto open = [](const char16_t* path, REGSAM access, LONG status) {
    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, REG_OPTION_OPEN_LINK, access, &hKey), status) << access;
    return hKey;
  };
  EXPECT_EQ(RegCloseKey(open(u"f\\a", KEY_READ, ERROR_SUCCESS)), ERROR_SUCCESS);  // calls 1, 2: another access
  open(u"f\\a", DELETE | KEY_READ, ERROR_ACCESS_DENIED);                          // 3: asks for DELETE too, once
  HKEY a = open(u"f\\a", DELETE, ERROR_SUCCESS);                                  // 4
  EXPECT_EQ(NtDeleteKey(a), STATUS_SUCCESS);                                      // 5
  EXPECT_EQ(RegCloseKey(a), ERROR_SUCCESS);                                       // 6
  HKEY b = open(u"f\\b", DELETE, ERROR_SUCCESS);                                  // 7
  EXPECT_EQ(NtDeleteKey(b), STATUS_KEY_DELETED);                                  // 8: from call 8 on
  EXPECT_EQ(RegCloseKey(b), ERROR_SUCCESS);                                       // 9: another operation
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"f\\a"));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"f\\b"));
  const auto& trace = standin::Trace();
  ASSERT_EQ(trace.size(), 9U);
  EXPECT_FALSE(trace[0].injected);
  EXPECT_TRUE(trace[2].injected);
  EXPECT_EQ(trace[2].status, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(trace[3].injected);
  EXPECT_FALSE(trace[4].injected);
  EXPECT_TRUE(trace[7].injected);
  EXPECT_EQ(trace[7].status, STATUS_KEY_DELETED);
  for (const std::size_t i : {std::size_t{4}, std::size_t{7}}) {
    EXPECT_EQ(trace[i].op, standin::Op::DeleteKey);
    EXPECT_EQ(trace[i].path, i == 4 ? u"f\\a" : u"f\\b");
    EXPECT_EQ(trace[i].access, static_cast<REGSAM>(DELETE));
  }
}

// Off by default, tracing still leaves every call numbered and hooked.
TEST_F(StandinTest, TracingIsOffAfterResetButCallsAreStillCounted) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"t"));
  std::uint64_t hooked = 0;
  standin::SetAfterHook([&hooked](const standin::Call& call) { hooked = call.number; });
  EXPECT_EQ(DeleteStored(u"absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(standin::Trace().empty());
  EXPECT_EQ(standin::CallCount(), 1U);
  EXPECT_EQ(hooked, 1U);
  standin::SetTracing(true);
  EXPECT_EQ(DeleteStored(u"t"), ERROR_SUCCESS);
  ASSERT_EQ(standin::Trace().size(), 3U);
  EXPECT_EQ(standin::Trace()[0].number, 2U);
  EXPECT_EQ(standin::Trace()[0].path, u"t");
  EXPECT_EQ(standin::Trace()[2].number, 4U);
  EXPECT_EQ(hooked, 4U);
  standin::Reset();
  EXPECT_EQ(DeleteStored(u"t"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(standin::Trace().empty());
  EXPECT_EQ(standin::CallCount(), 1U);
}

// Until a test captures it, the console is standard output; a capture ends
// when stopped.
TEST_F(StandinTest, ConsoleIsStandardOutputUnlessCaptured) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(wprintf(u"out\n"), 4);
  standin::StartCapture();
  EXPECT_EQ(wprintf(u"in\n"), 3);
  EXPECT_EQ(standin::TakeCapture(), u"in\n");
  standin::StopCapture();
  EXPECT_EQ(wprintf(u"out again\n"), 10);
  std::fflush(stdout);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "out\nout again\n");
  EXPECT_TRUE(standin::TakeCapture().empty());
}

TEST_F(StandinTest, WprintfFormatsWhatTheProductPrints) {
  standin::StartCapture();
  EXPECT_EQ(wprintf(u"a %d b %d %% \u00e9\n", -5, 2147483647), 22);
  EXPECT_EQ(standin::TakeCapture(), u"a -5 b 2147483647 % \u00e9\n");
  EXPECT_EQ(lstrlenW(u"\U0001F600x"), 3);
  EXPECT_EQ(lstrlenW(u""), 0);
}

TEST_F(StandinTest, TypesHaveTheWindowsSizes) {
  static_assert(sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(WCHAR) == 2, "Windows ABI sizes");
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HKEY_CURRENT_USER), 0x80000001U);
}

}  // namespace
