// One walk on the stand-in registry, as the fault suite runs it: the trees
// it builds, what the checker knows of them beyond what the stand-in shows,
// and everything a run did, ready for the rules.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"

namespace faulttest {

// What the checker knows of the tree beyond what the stand-in shows.
struct World {
  std::u16string target;
  std::vector<std::u16string> links;       // keys under the target that are links
  std::vector<std::u16string> linkValued;  // ordinary keys carrying a value of the link value's name
  std::vector<std::u16string> unreadable;  // ordinary keys refusing everyone KEY_QUERY_VALUE
  bool concurrent = false;                 // another process may change the tree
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

// Calls a walk on `keys` keys may need, with room for a few more.
std::uint64_t BudgetFor(std::size_t keys);

// Keys outside the target's tree that every run must leave as they are; the
// links of the trees point at some of them.
inline const std::u16string kOutsideTree = u"Software\\Outside";
inline const std::u16string kOutsideLeaf = u"Software\\OutsideLeaf";
inline const std::u16string kNowhere = u"Software\\Nowhere";

struct LinkSpec {
  std::u16string path;
  std::u16string to;
  DWORD valueType = REG_LINK;
  bool refusesCheck = false;  // its own security refuses KEY_QUERY_VALUE
};

struct TreeSpec {
  std::vector<std::u16string> keys;        // created with their parents
  std::vector<LinkSpec> links;             // leaves made links
  std::vector<std::u16string> linkValued;  // keys with an ordinary value named as the link value
  std::vector<std::u16string> unreadable;  // keys refusing KEY_QUERY_VALUE
};

// Empties the registry, then builds the sentinels, the keys outside and the
// tree. False if the stand-in refused a key.
bool Build(const TreeSpec& spec, World& world);

// The failures the platform can return from each operation.
std::vector<LONG> StatusesOf(standin::Op op);

}  // namespace faulttest
