// What the stand-in suites share, native build only: the target and the
// keys beside it, the walk's lines from the captured console, the walk on a
// guarded path buffer, a call budget sized to the tree that stops a walk
// without end before it can exhaust the stack, and the keys outside the
// target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/paths.h"

namespace support {

inline const std::u16string kTarget = TargetPath<std::u16string>();
// Keys beside the target that share a prefix with it, one with a subkey; a
// run must leave them.
inline const std::vector<std::u16string> kSentinels = [] {
  std::vector<std::u16string> paths = SentinelPaths<std::u16string>();
  paths.back() = Join(paths.back(), std::u16string(u"a"));
  return paths;
}();

std::string Utf8(const std::u16string& text);

// The console text as lines without their newline; a last line without one
// is marked so.
std::vector<std::string> SplitLines(const std::u16string& text);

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

// Calls a walk of a tree of `keys` keys may need, with room for keys that
// another process adds meanwhile. A level makes at most eleven calls of its
// own (where its key refuses one of its handle's rights) and one
// enumeration per subkey: twelve per key.
std::uint64_t BudgetFor(std::size_t keys);

// The budget for a walk of the registry as it is now: every key of the root
// counts, so no tree below the target can exceed it.
std::uint64_t BudgetForRegistry();

// Installs a before-call hook that throws BudgetExceeded once more than
// `budget` calls have been made from now on, and otherwise runs `before`.
void SetCallBudget(std::uint64_t budget, standin::CallHook before = nullptr);

// The registry status a recorded call returned as the walk reads it: the
// delete's NTSTATUS mapped as the walk maps it.
long StatusAsRead(const standin::Call& call);

// Every key of HKEY_CURRENT_USER outside the tree at `target`, in listed
// order.
std::vector<std::u16string> KeysOutside(const std::u16string& target);

}  // namespace support
