// The fixture of the walk tests on the stand-in registry: builds trees
// beside the sentinels, runs the walk on a guarded path buffer within a call
// budget sized to the registry, and collects its lines. What other suites
// share is in tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/standin_harness.h"

namespace walktest {

// Creates each path (relative to HKEY_CURRENT_USER) with its parents.
void Keys(const std::vector<std::u16string>& paths);
// Makes `path` a link to `to`, both relative to HKEY_CURRENT_USER.
void Link(const std::u16string& path, const std::u16string& to, DWORD type = REG_LINK);
// Makes the key stored at `path` (a link itself, not its target) refuse
// every open that asks for any of `rights`.
void Deny(const std::u16string& path, REGSAM rights);

// Whether `call` is the one a test means: by operation, by rights its open
// asks for or its handle holds (DELETE for any open, delete or close made
// to delete; KEY_READ for any made to list) and by the key it names. So a
// test picks a call by what it needs, without retelling which handle the
// walk makes it on.
bool Is(const standin::Call& call, standin::Op op, REGSAM access, const std::u16string& path);

struct WalkResult {
  BOOL result = FALSE;
  std::vector<std::string> lines;
};

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates each path and the sentinels.
  static void Build(const std::vector<std::u16string>& paths);

  // Runs DeleteKeyAndSubkeys on `path` in a 520-character buffer followed by
  // guard characters, and checks that the path is restored, nothing was
  // written past the buffer, and `openHandles` handles remain open. A walk
  // that makes more calls than a tree of the registry's size can need fails
  // here, with the lines it printed, before it can exhaust the stack.
  WalkResult Walk(const std::u16string& path = support::kTarget, std::size_t openHandles = 0);

  // Hooks run before each call of the walk, beside the fixture's own.
  void Before(standin::CallHook hook) { before_ = std::move(hook); }

  static void ExpectSentinelsIntact();
  static std::vector<std::u16string> Left() { return standin::ListTree(HKEY_CURRENT_USER, support::kTarget); }

 private:
  standin::CallHook before_;
};

}  // namespace walktest
