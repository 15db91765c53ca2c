// Shared fixture for tests of the walk on the stand-in registry: builds
// trees, runs the walk on a guarded path buffer, and collects its lines.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"

namespace walktest {

// The console lines of the walk, without their newline.
extern const std::string kFirstDeleted;
extern const std::string kTrying;
extern const std::string kOpened;
extern const std::string kNotFound;
extern const std::string kEnumOk;
extern const std::string kEnumFailed;
extern const std::string kClosed;
extern const std::string kCloseFailed;
extern const std::string kFinalOk;
extern const std::string kFinalFailed;
std::string FirstRefused(int status);
std::string OpenError(int status);

std::string Utf8(const std::u16string& text);
std::vector<std::string> SplitLines(const std::u16string& text);

// Lines of a level whose first delete is refused with `status` and that
// then opens and lists at least one subkey.
std::vector<std::string> Entered(int status = ERROR_ACCESS_DENIED);
void Append(std::vector<std::string>& lines, const std::vector<std::string>& more);

inline const std::u16string kTarget = u"Software\\TestDir";
// Keys beside the target that share a prefix with it; a run must leave them.
inline const std::vector<std::u16string> kSentinels = {u"Software\\TestDir2", u"Software\\TestDi",
                                                       u"Software\\TestDirX\\a"};

// What DeleteKeyAndSubkeys did to its buffer, beside its result.
struct GuardedRun {
  BOOL result = FALSE;
  bool restored = false;     // the buffer holds the path it was given
  bool guardIntact = false;  // nothing was written past its 520 characters
};

// Runs DeleteKeyAndSubkeys on `path` in a 520-character buffer followed by
// guard characters.
GuardedRun WalkOnGuardedBuffer(const std::u16string& path);

// Thrown from a call once a walk has made more calls than its budget.
struct BudgetExceeded : std::runtime_error {
  BudgetExceeded() : std::runtime_error("the walk did not terminate") {}
};

// Installs a before-call hook that throws BudgetExceeded once more than
// `budget` calls have been made from now on, and otherwise runs `before`.
void SetCallBudget(std::uint64_t budget, standin::CallHook before = nullptr);

struct WalkResult {
  BOOL result = FALSE;
  std::vector<std::string> lines;
};

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates each path (relative to HKEY_CURRENT_USER) and the sentinels.
  static void Build(const std::vector<std::u16string>& paths);

  // Runs DeleteKeyAndSubkeys on `path` in a 520-character buffer followed by
  // guard characters, and checks that the path is restored, nothing was
  // written past the buffer, and `openHandles` handles remain open.
  WalkResult Walk(const std::u16string& path = kTarget, std::size_t openHandles = 0);

  // Hooks run before each call of the walk, beside the fixture's own.
  void Before(standin::CallHook hook) { before_ = std::move(hook); }

  static void ExpectSentinelsIntact();
  static std::vector<std::u16string> Left() { return standin::ListTree(HKEY_CURRENT_USER, kTarget); }

 private:
  standin::CallHook before_;
};

// Calls after which a walk counts as never ending.
constexpr std::uint64_t kCallBudget = 200000;

}  // namespace walktest
