// The stand-in's observer: faults matched and injected, calls numbered,
// traced and hooked, and the console captured and formatted.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "regtree/walk_facts.h"
#include "tests/native/standin_fixture.h"

namespace {

using standin_test::StandinTest;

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
  open(u"f\\a", kLevelAccess, ERROR_ACCESS_DENIED);                               // 3: asks for DELETE too, once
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

}  // namespace
