// Shared fixture for tests of the walk on the stand-in registry.
#include "tests/native/walk_support.h"

#include <algorithm>

#include "platform/standin/utf.h"
#include "regtree/delete_tree.h"

namespace walktest {

const std::string kFirstDeleted = "RegDeleteKey() - Key and subkey successfully deleted!";
const std::string kTrying = "Trying again..";
const std::string kOpened = "RegOpenKeyEx() - Key opened successfully!";
const std::string kNotFound = "RegOpenKeyEx() - Key not found!";
const std::string kEnumOk = "RegEnumKeyEx() is pretty fine!";
const std::string kEnumFailed = "RegEnumKeyEx() failed lol!";
const std::string kClosed = "hKey key was closed successfully!";
const std::string kCloseFailed = "Failed to close hKey key!";
const std::string kFinalOk = "RegDeleteKey() is OK!";
const std::string kFinalFailed = "RegDeleteKey() failed!";

std::string FirstRefused(int status) {
  return "RegDeleteKey() - Failed to delete key and subkey! Error " + std::to_string(status) + ".";
}

std::string OpenError(int status) { return "RegOpenKeyEx() - Error opening key, error " + std::to_string(status); }

std::string Utf8(const std::u16string& text) { return standin::detail::ToUtf8(text); }

std::vector<std::string> SplitLines(const std::u16string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find(u'\n', begin);
    if (end == std::u16string::npos) {
      lines.push_back(Utf8(text.substr(begin)) + "<no newline>");
      break;
    }
    lines.push_back(Utf8(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

std::vector<std::string> Entered(int status) { return {FirstRefused(status), kTrying, kOpened, kEnumOk}; }

void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

void WalkTest::SetUp() {
  standin::Reset();
  standin::SetTracing(true);  // the tests read which calls the walk made
  standin::StartCapture();
}

void WalkTest::TearDown() { standin::Reset(); }

void WalkTest::Build(const std::vector<std::u16string>& paths) {
  for (const auto& path : paths) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
  for (const auto& path : kSentinels) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path));
  }
}

GuardedRun WalkOnGuardedBuffer(const std::u16string& path) {
  constexpr std::size_t kGuard = 16;
  constexpr WCHAR kGuardChar = u'#';
  std::vector<WCHAR> buffer(kDelKeyCch + kGuard, kGuardChar);
  std::copy(path.begin(), path.end(), buffer.begin());
  buffer[path.size()] = u'\0';
  GuardedRun run;
  run.result = DeleteKeyAndSubkeys(HKEY_CURRENT_USER, buffer.data());
  run.restored = std::u16string(buffer.data()) == path;
  run.guardIntact = std::all_of(buffer.begin() + kDelKeyCch, buffer.end(), [&](WCHAR c) { return c == kGuardChar; });
  return run;
}

void SetCallBudget(std::uint64_t budget, standin::CallHook before) {
  const std::uint64_t start = standin::CallCount();
  standin::SetBeforeHook([start, budget, before = std::move(before)](const standin::Call& call) {
    if (call.number - start > budget) {
      throw BudgetExceeded();
    }
    if (before) {
      before(call);
    }
  });
}

WalkResult WalkTest::Walk(const std::u16string& path, std::size_t openHandles) {
  // A walk that loops is stopped here instead of hanging the test.
  SetCallBudget(kCallBudget, before_);
  WalkResult out;
  GuardedRun run;
  EXPECT_NO_THROW(run = WalkOnGuardedBuffer(path));
  out.result = run.result;
  out.lines = SplitLines(standin::TakeCapture());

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
