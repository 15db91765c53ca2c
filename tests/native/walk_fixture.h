// The fixture of the walk tests on the stand-in registry. It builds trees
// beside the sentinels and the keys outside, runs the walk through the
// suites' one runner within a budget sized to the registry, and fails a
// test with the calls and lines of a walk that did not end. It also holds
// the one case type of the walk's tables: the shared tables
// (tests/support/walk_cases.h) and the stand-in's own (walk_test.cpp and
// crafted_tree_test.cpp) are all run by the one test body in walk_test.cpp.
// What the other suites share is in tests/support.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "tests/support/console.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_text.h"
#include "tests/support/standin_tree.h"
#include "tests/support/tree_plan.h"
#include "tests/support/walk_cases.h"

namespace walktest {

// The walk tests write their trees, lines and endings in the words that
// every suite shares (tests/support), all of them. A using-directive takes
// them in whole, so that a new helper there needs no line here. Their
// faults and calls are the stand-in's.
using namespace support;
using standin::Fault;
using standin::Op;

// Creates each path (relative to HKEY_CURRENT_USER) with its parents.
void Keys(const Paths& paths);
// Makes `path` a link to `to`, both relative to HKEY_CURRENT_USER.
void Link(const std::u16string& path, const std::u16string& to, DWORD type = REG_LINK);
// Makes the key stored at `path` (a link itself, not its target) refuse
// every open that asks for any of `rights`.
void Refuse(const std::u16string& path, REGSAM rights);

// Whether `call` is the one a test means: by operation, by rights its open
// asks for or its handle holds (DELETE for any open, delete or close made
// to delete; KEY_READ for any made to list) and by the key it names. So a
// test picks a call by what it needs, without restating which handle the
// walk makes it on.
bool Is(const standin::Call& call, standin::Op op, REGSAM access, const std::u16string& path);

// A change to the registry while the walk runs, as another process or a
// platform that starts failing makes it: made once, just before or just
// after the first call that `at` picks.
struct Change {
  support::When when = support::When::kAfterIt;
  std::function<bool(const standin::Call&)> at;  // empty: the tree stays as built
  std::function<void()> make;
};
inline Change BeforeCall(std::function<bool(const standin::Call&)> at, std::function<void()> make) {
  return {support::When::kBeforeTheCall, std::move(at), std::move(make)};
}
inline Change AfterCall(std::function<bool(const standin::Call&)> at, std::function<void()> make) {
  return {support::When::kAfterIt, std::move(at), std::move(make)};
}

// A row of the walk's tables: a tree, the exact lines of the walk on it, and
// how it ends.
struct StandinCase {
  const char* name = "";
  // What no plan says, after the plan is built: faults, names no hive holds.
  std::function<void()> build;
  Lines lines;
  Ending end;
  Change change{};                         // made while the walk runs
  std::u16string path = support::kTarget;  // where the walk starts
  support::TreePlan tree{};                // built beside the sentinels and the keys outside
  // The worker, DeleteKeyAndSubkeys; or RegDelnode, for a shared case that
  // gives a path of its own.
  support::Entry entry = support::Entry::Worker;

  StandinCase Changing(Change made) const {
    StandinCase row = *this;
    row.change = std::move(made);
    return row;
  }
  StandinCase StartingAt(std::u16string from) const {
    StandinCase row = *this;
    row.path = std::move(from);
    return row;
  }
};

// A shared case as a row of the stand-in's tables.
StandinCase FromShared(const support::WalkCase& shared);
std::vector<StandinCase> FromShared(const std::vector<support::WalkCase>& shared);

void PrintTo(const StandinCase& row, std::ostream* out);
std::string StandinCaseName(const ::testing::TestParamInfo<StandinCase>& row);

class WalkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates each path, the sentinels and the keys outside.
  static void Build(const Paths& paths);

  // Runs `entry` on `path` through the suites' runner, within a budget sized
  // to the registry as it is now. A run that the budget stops fails the
  // test with its calls and lines; one that ends is checked: the worker's
  // path restored and nothing written past its buffer, and `openHandles`
  // handles left open.
  support::WalkRun Run(support::Entry entry, const WCHAR* path, std::size_t openHandles = 0);
  // The worker, DeleteKeyAndSubkeys, on `path`.
  support::WalkRun Walk(const std::u16string& path = support::kTarget, std::size_t openHandles = 0) {
    return Run(support::Entry::Worker, path.c_str(), openHandles);
  }

  // Run before and after each call of the walk: another process, say.
  void Before(standin::CallHook hook) { before_ = std::move(hook); }
  void After(standin::CallHook hook) { after_ = std::move(hook); }

  static void ExpectSentinelsIntact();
  static Paths Left() { return standin::ListTree(HKEY_CURRENT_USER, support::kTarget); }
  // The run's result, and whether the target and what is below it stay.
  static void ExpectEnding(const support::WalkRun& run, const Ending& end);
  // Every call of the run named the key at `start` (as the stand-in records
  // a path: without separators at its ends) or a key an enumeration listed.
  static void ExpectOnlyListedKeysNamed(const support::WalkRun& run, const std::u16string& start = support::kTarget);

 private:
  standin::CallHook before_;
  standin::CallHook after_;
};

class WalkCaseTest : public WalkTest, public ::testing::WithParamInterface<StandinCase> {};

}  // namespace walktest
