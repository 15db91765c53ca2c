// One walk on the stand-in registry, as the fault suite runs it: the trees
// it plans and builds, what the checker knows of them beyond what the
// stand-in shows, and everything a run did, ready for the checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/paths.h"

namespace faulttest {

// What the checker knows of the tree beyond what the stand-in shows.
struct World {
  std::u16string target;
  std::vector<std::u16string> links;        // keys under the target that are links
  std::vector<std::u16string> linkValued;   // ordinary keys carrying a value of the link value's name
  std::vector<std::u16string> unreadable;   // keys whose own security refuses KEY_QUERY_VALUE
  std::vector<std::u16string> undeletable;  // keys whose own security refuses DELETE
  bool concurrent = false;                  // another process may change the tree
  // Keys that another process turned into links during the run, before call
  // `fromCall`. The walk must open and delete such a key as itself like any
  // link; but where the key was above the one that call names, the walk's
  // later calls name keys below it by path from the root, and those reach
  // what the link points at.
  struct MadeLink {
    std::u16string path;
    std::uint64_t fromCall = 0;
    bool aboveCall = false;
  };
  std::vector<MadeLink> madeLinks;
};

// The program's job (what wmain runs), or the worker on a guarded path buffer.
enum class Entry { Program, Worker };

struct WalkRun {
  Entry entry = Entry::Program;
  bool finished = false;  // ended within its call budget
  int exitCode = 0;
  std::optional<BOOL> result;  // the worker's return, or the result line's number; none without a result line
  std::vector<std::string> lines;
  std::vector<standin::Call> trace;
  std::size_t handlesBefore = 0;
  std::size_t handlesAfter = 0;
  bool bufferRestored = true;
  bool guardIntact = true;
  std::vector<std::u16string> treeBefore;     // below the target, enumeration order
  std::vector<std::u16string> outsideBefore;  // every other key of the root
};

// Runs one walk on the tree as it is, with the faults already added. `before`
// and `after` are the other process, if any. A walk that makes more than
// `budget` calls is stopped and counts as never ending.
WalkRun Execute(const World& world, Entry entry, std::uint64_t budget, const standin::CallHook& before = nullptr,
                const standin::CallHook& after = nullptr);

// Keys outside the target's tree that every run must leave as they are; the
// links of the trees point at some of them.
inline const std::u16string kOutsideTree = support::OutsideTree<std::u16string>();
inline const std::u16string kOutsideLeaf = support::OutsideLeaf<std::u16string>();
inline const std::u16string kNowhere = support::Nowhere<std::u16string>();

struct LinkPlan {
  std::u16string path;
  std::u16string to;
  DWORD valueType = REG_LINK;
  REGSAM refuses = 0;  // rights the link's own security refuses: KEY_QUERY_VALUE, DELETE
};

struct TreePlan {
  std::vector<std::u16string> keys;         // created with their parents
  std::vector<LinkPlan> links;              // leaves made links
  std::vector<std::u16string> linkValued;   // keys with an ordinary value named as the link value
  std::vector<std::u16string> unreadable;   // keys refusing KEY_QUERY_VALUE
  std::vector<std::u16string> undeletable;  // keys refusing DELETE
};

// Empties the registry, then builds the sentinels, the keys outside and the
// tree. False if the stand-in refused a key.
bool Build(const TreePlan& plan, World& world);

// The failures the platform can return from each operation.
std::vector<LONG> StatusesOf(standin::Op op);

}  // namespace faulttest
