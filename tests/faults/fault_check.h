// Runs the walk on the stand-in registry and checks a run against the rules
// of the walk alone: which calls may follow which, which lines each outcome
// prints, what the result must say about the tree, and what must be left
// untouched. Nothing here compares with recorded output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"

namespace faulttest {

// Where a broken rule belongs, so that a test can tell one kind from another.
enum class Rule { Terminates, Exit, Lines, Truth, Outside, PostOrder, Naming, Handles, Buffer, SecondRun };

const char* RuleName(Rule rule);

struct Problem {
  Rule rule = Rule::Lines;
  std::string what;
};

std::string Describe(const std::vector<Problem>& problems);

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

const char* EntryName(Entry entry);

struct WalkRun {
  Entry entry = Entry::Program;
  bool finished = false;  // ended within its call budget
  int exitCode = 0;
  std::optional<BOOL> result;  // the worker's return, or the result line's number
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

// The lines against the calls: each level's steps in the order the walk
// takes them, each line the one its call's outcome prints, each number the
// status that call returned, the result line last.
std::vector<Problem> CheckLines(const World& world, const WalkRun& run);

// The calls alone: each names the target or a key an enumeration returned,
// none works through a link, keys go after everything below them.
std::vector<Problem> CheckCalls(const World& world, const WalkRun& run);

// The tree and the process after the run: the result tells the truth, the
// rest of the root is as it was, no handle is left, the path is restored.
std::vector<Problem> CheckState(const World& world, const WalkRun& run);

// All three.
std::vector<Problem> Check(const World& world, const WalkRun& run);

// What a fault-free walk leaves of the target's tree: the keys it cannot
// reach past a link or a path too long for the buffer, and their ancestors.
// `tree` is as ListTree gives it.
std::vector<std::u16string> FaultFreeLeftovers(const World& world, bool targetExists,
                                               const std::vector<std::u16string>& tree);

// Runs a fault-free walk on whatever is left and checks it with Check, and
// that it leaves exactly FaultFreeLeftovers and says so.
std::vector<Problem> CheckSecondRun(const World& world, Entry entry);

// A level on a link, or below one, that went past its link check: the walk
// then works on the link's target instead.
bool FollowedALink(const World& world, const WalkRun& run);

// Whether a link's check could not see it: both of its opens failed, which
// the walk takes for an ordinary unreadable key so that such keys keep their
// lines; or the registry said of the link's value that there is none or that
// the key is gone, and the walk believes the registry.
bool LinkCheckBlinded(const World& world, const WalkRun& run);

// Drops the problems of `rule`; returns how many there were.
std::size_t Drop(std::vector<Problem>& problems, Rule rule);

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

struct CaseResult {
  std::vector<Problem> problems;
  bool followedLink = false;
  WalkRun run;
};

// Builds the tree, adds the faults, runs, checks, and then checks a second,
// fault-free run. The outside-tree and truth problems of a run that
// FollowedALink where a LinkCheckBlinded are dropped (and told by
// followedLink).
CaseResult RunCase(const TreeSpec& spec, const std::vector<standin::Fault>& faults, Entry entry);

// Reports the first few failing cases in full and counts the rest, so one
// broken rule does not bury the output.
class FailureLog {
 public:
  void Add(const std::string& what, const std::vector<Problem>& problems);
  std::size_t Failures() const { return failures_; }
  ~FailureLog();

  FailureLog() = default;
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

 private:
  std::size_t failures_ = 0;
};

std::string FaultText(const standin::Fault& fault);

// A description turned into a test name: its letters and digits only.
std::string TestName(const char* description);

// The failures the platform can return from each operation.
std::vector<LONG> StatusesOf(standin::Op op);

}  // namespace faulttest
