// The fixture of the walk tests on the stand-in registry.
#include "tests/native/walk_fixture.h"

#include <cstdint>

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

void Deny(const std::u16string& path, REGSAM rights) {
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, path, rights)) << Utf8(path);
}

bool Is(const standin::Call& call, standin::Op op, REGSAM access, const std::u16string& path) {
  return call.op == op && (call.access & access) == access && standin::FoldName(call.path) == standin::FoldName(path);
}

void WalkTest::SetUp() {
  standin::Reset();
  standin::SetTracing(true);  // the tests read which keys the walk named
  standin::StartCapture();
}

void WalkTest::TearDown() { standin::Reset(); }

void WalkTest::Build(const std::vector<std::u16string>& paths) {
  ASSERT_NO_FATAL_FAILURE(Keys(paths));
  ASSERT_NO_FATAL_FAILURE(Keys(kSentinels));
}

WalkResult WalkTest::Walk(const std::u16string& path, std::size_t openHandles) {
  // Sized when the walk starts: keys that a hook adds later are within the
  // budget's room for another process's keys.
  const std::uint64_t budget = support::BudgetForRegistry();
  support::SetCallBudget(budget, before_);
  WalkResult out;
  support::GuardedRun run;
  bool ended = false;
  try {
    run = support::WalkOnGuardedBuffer(path);
    ended = true;
  } catch (const support::BudgetExceeded&) {
    ADD_FAILURE() << "the walk did not end within " << budget << " calls";
  }
  out.result = run.result;
  out.lines = support::SplitLines(standin::TakeCapture());
  if (!ended) {
    return out;  // its lines, for the test to show; the buffer was left mid-walk
  }
  EXPECT_TRUE(run.restored) << "path not restored";
  EXPECT_TRUE(run.guardIntact) << "written past the path buffer";
  EXPECT_EQ(standin::OpenHandleCount(), openHandles);
  return out;
}

void WalkTest::ExpectSentinelsIntact() {
  for (const auto& path : kSentinels) {
    EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, kSentinels[0]).empty());
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, kSentinels[1]).empty());
}

}  // namespace walktest
