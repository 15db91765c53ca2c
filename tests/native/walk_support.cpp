// The fixture of the walk tests on the stand-in registry.
#include "tests/native/walk_support.h"

namespace walktest {

using support::kSentinels;
using support::Utf8;

void Keys(const std::vector<std::u16string>& paths) {
  for (const auto& path : paths) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
}

void Link(const std::u16string& path, const std::u16string& to, DWORD type) {
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, path, HKEY_CURRENT_USER, to, type)) << Utf8(path);
}

void WalkTest::SetUp() {
  standin::Reset();
  standin::SetTracing(true);  // the tests read which calls the walk made
  standin::StartCapture();
}

void WalkTest::TearDown() { standin::Reset(); }

void WalkTest::Build(const std::vector<std::u16string>& paths) {
  ASSERT_NO_FATAL_FAILURE(Keys(paths));
  ASSERT_NO_FATAL_FAILURE(Keys(kSentinels));
}

WalkResult WalkTest::Walk(const std::u16string& path, std::size_t openHandles) {
  // A walk that loops is stopped here instead of hanging the test.
  support::SetCallBudget(kCallBudget, before_);
  WalkResult out;
  support::GuardedRun run;
  EXPECT_NO_THROW(run = support::WalkOnGuardedBuffer(path));
  out.result = run.result;
  out.lines = support::SplitLines(standin::TakeCapture());

  EXPECT_TRUE(run.restored) << "path not restored";
  EXPECT_TRUE(run.guardIntact) << "written past the path buffer";
  EXPECT_EQ(standin::OpenHandleCount(), openHandles);
  return out;
}

void WalkTest::ExpectSentinelsIntact() {
  for (const auto& path : kSentinels) {
    EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, u"Software\\TestDir2").empty());
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, u"Software\\TestDi").empty());
}

}  // namespace walktest
