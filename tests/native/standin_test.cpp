// The stand-in behaves as the walk relies on the platform to behave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/standin/testing.h"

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
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"a\\\\b\\"), ERROR_SUCCESS);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"a\\b"));
}

TEST_F(StandinTest, NamesAreOneTo255Characters) {
  EXPECT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, std::u16string(255, u'n')));
  EXPECT_FALSE(standin::CreateKey(HKEY_CURRENT_USER, std::u16string(256, u'n')));
}

TEST_F(StandinTest, DeleteRefusesKeysWithSubkeysAndReportsAbsentOnes) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"p\\c"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"p"), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"p\\c"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"p\\c"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"p"), ERROR_SUCCESS);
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
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"gone"), ERROR_SUCCESS);
  std::u16string name;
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

TEST_F(StandinTest, LinksAreFollowedUnlessOpenedAsLinks) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"target\\inside"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"tree\\link", HKEY_CURRENT_USER, u"target"));

  HKEY followed = Open(u"tree\\link");
  std::u16string name;
  EXPECT_EQ(Enum(followed, 0, name), ERROR_SUCCESS);
  EXPECT_EQ(name, u"inside");
  EXPECT_EQ(RegCloseKey(followed), ERROR_SUCCESS);

  HKEY link = Open(u"tree\\link", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS);
  DWORD type = REG_NONE;
  EXPECT_EQ(RegQueryValueExW(link, u"SymbolicLinkValue", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_LINK));
  EXPECT_EQ(Enum(link, 0, name), ERROR_NO_MORE_ITEMS);
  EXPECT_EQ(RegCloseKey(link), ERROR_SUCCESS);

  // Delete follows the link too: it reaches the key behind it.
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"tree\\link\\inside"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"tree\\link"), ERROR_SUCCESS);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"target"));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"tree\\link"));
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"tree\\link"), ERROR_FILE_NOT_FOUND);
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
  EXPECT_EQ(open(u"link", REG_OPTION_OPEN_LINK, DELETE), ERROR_SUCCESS);
  EXPECT_EQ(open(u"link", 0, KEY_QUERY_VALUE), ERROR_SUCCESS);
  EXPECT_EQ(open(u"nowhere", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"nowhere", 0, KEY_QUERY_VALUE), ERROR_FILE_NOT_FOUND);
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, u"target", KEY_QUERY_VALUE | DELETE));
  EXPECT_EQ(open(u"link", 0, KEY_QUERY_VALUE), ERROR_ACCESS_DENIED);
  EXPECT_EQ(open(u"target", 0, KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"link"), ERROR_ACCESS_DENIED);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"target"));
}

TEST_F(StandinTest, LinkValueOfAnyTypeIsStillFollowed) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"target\\inside"));
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, u"link", HKEY_CURRENT_USER, u"target", REG_SZ));
  HKEY link = Open(u"link", REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE);
  DWORD type = REG_NONE;
  EXPECT_EQ(RegQueryValueExW(link, u"SymbolicLinkValue", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(RegCloseKey(link), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"link\\inside"), ERROR_SUCCESS);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, u"target\\inside"));
}

TEST_F(StandinTest, FaultsMatchByOperationPathAndCallNumber) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"f\\a"));
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"f\\b"));
  standin::SetTracing(true);
  standin::AddFault({standin::Op::DeleteKey, u"F\\A", 0, true, ERROR_ACCESS_DENIED});
  standin::AddFault({standin::Op::DeleteKey, std::nullopt, 4, false, ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"f\\a"), ERROR_ACCESS_DENIED);   // call 1: by path, once
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"f\\a"), ERROR_SUCCESS);         // 2
  HKEY hKey = Open(u"f");                                                      // 3
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"f\\b"), ERROR_FILE_NOT_FOUND);  // 4: from call 4 on
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);                                 // 5: other operation
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"f\\b"), ERROR_FILE_NOT_FOUND);  // 6
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"f\\b"));
  ASSERT_EQ(standin::Trace().size(), 6U);
  EXPECT_TRUE(standin::Trace()[0].injected);
  EXPECT_FALSE(standin::Trace()[1].injected);
  EXPECT_EQ(standin::Trace()[2].path, u"f");
}

// Off by default, tracing still leaves every call numbered and hooked.
TEST_F(StandinTest, TracingIsOffAfterResetButCallsAreStillCounted) {
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, u"t"));
  std::uint64_t hooked = 0;
  standin::SetAfterHook([&hooked](const standin::Call& call) { hooked = call.number; });
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_TRUE(standin::Trace().empty());
  EXPECT_EQ(standin::CallCount(), 1U);
  EXPECT_EQ(hooked, 1U);
  standin::SetTracing(true);
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"t"), ERROR_SUCCESS);
  ASSERT_EQ(standin::Trace().size(), 1U);
  EXPECT_EQ(standin::Trace()[0].number, 2U);
  EXPECT_EQ(standin::Trace()[0].path, u"t");
  EXPECT_EQ(hooked, 2U);
  standin::Reset();
  EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"t"), ERROR_FILE_NOT_FOUND);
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
