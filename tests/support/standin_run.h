// The one runner of the walk on the stand-in: any entry, within a call
// budget sized to the tree, its lines, calls and leftovers recorded, and
// kept when the budget stops it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"

namespace support {

// Where a run enters the walk.
enum class Entry {
  Program,     // the program's job (what wmain runs), its result line included
  Worker,      // DeleteKeyAndSubkeys on a 520-character buffer followed by guard characters
  RegDelnode,  // RegDelnode on the path as given
};

const char* EntryName(Entry entry);

// When a hook acts for another process: just before the walk's call, or
// just after it.
enum class When { kBeforeTheCall, kAfterIt };

// Calls a walk of a tree of `keys` keys may need: the walk's worst case per
// key, kMostCallsPerKey in tests/support/walker.h (which a test finds again
// from the walk's rules), with room for keys that another process adds
// meanwhile.
std::uint64_t BudgetFor(std::size_t keys);

// The budget for a walk of the registry as it is now: every key of the root
// counts, so no tree below the target can exceed it.
std::uint64_t BudgetForRegistry();

// Everything one run did, up to its end or to where its budget stopped it.
struct WalkRun {
  Entry entry = Entry::Worker;
  std::uint64_t budget = 0;
  bool finished = false;  // ended within its budget
  // The entry's return, or the number the program's result line gives; none
  // where the run did not finish or printed no such line.
  std::optional<BOOL> result;
  int exitCode = 0;                  // the program's
  std::vector<std::string> lines;    // kept when the budget stops the run
  std::vector<standin::Call> trace;  // kept likewise
  std::size_t handlesBefore = 0;
  std::size_t handlesAfter = 0;
  bool bufferRestored = true;                 // the worker's buffer holds the path it was given
  bool guardIntact = true;                    // nothing was written past the worker's buffer
  std::vector<std::u16string> treeBefore;     // below the path, in listed order
  std::vector<std::u16string> outsideBefore;  // every other key of the root
};

// Runs `entry` on `path` (the program's job always deletes the fixed
// target; RegDelnode may be given a null path) with tracing on and the
// console captured, and stops it once it has made more than `budget` calls,
// before a walk without end can exhaust the stack. `before` and `after` run
// around each call: another process, say. The faults already added stay;
// the hooks are cleared after the run.
WalkRun RunWalk(Entry entry, const WCHAR* path, std::uint64_t budget, const standin::CallHook& before = nullptr,
                const standin::CallHook& after = nullptr);

// A stopped run as text: its budget, and its first calls and lines.
std::string StoppedText(const WalkRun& run);

}  // namespace support
