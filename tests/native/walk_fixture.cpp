// The fixture of the walk tests on the stand-in registry.
#include "tests/native/walk_fixture.h"

#include "tests/support/standin_trace.h"

namespace walktest {
namespace {

// Calls on unlisted keys that a failure shows.
constexpr std::size_t kShownCalls = 8;

}  // namespace

// A failed assertion returns from this function alone, with the remaining paths not created, so a
// caller that must not go on has to check for a fatal failure itself.
void Keys(const Paths& paths) {
  for (const auto& path : paths) {
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
}

void Link(const std::u16string& path, const std::u16string& to, DWORD type) {
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, path, HKEY_CURRENT_USER, to, type)) << Utf8(path);
}

void Refuse(const std::u16string& path, REGSAM rights) {
  ASSERT_TRUE(standin::Refuse(HKEY_CURRENT_USER, path, rights)) << Utf8(path);
}

bool Is(const standin::Call& call, standin::Op op, REGSAM access, const std::u16string& path) {
  // Every bit of `access` must be present and extra ones do no harm: a call with DELETE | KEY_READ
  // matches a test for DELETE. Both paths are folded, so a difference in case does not hide a
  // match.
  return call.op == op && (call.access & access) == access && standin::FoldName(call.path) == standin::FoldName(path);
}

StandinCase FromShared(const support::WalkCase& shared) {
  StandinCase row;
  row.name = shared.name;
  row.lines = shared.lines;
  row.end = shared.end;
  row.tree = shared.tree;
  if (!shared.path.empty()) {
    row.path = shared.path;
    row.entry = support::Entry::RegDelnode;
  }
  return row;
}

std::vector<StandinCase> FromShared(const std::vector<support::WalkCase>& shared) {
  std::vector<StandinCase> rows;
  rows.reserve(shared.size());
  for (const auto& row : shared) {
    rows.push_back(FromShared(row));
  }
  return rows;
}

void PrintTo(const StandinCase& row, std::ostream* out) { *out << row.name; }

std::string StandinCaseName(const ::testing::TestParamInfo<StandinCase>& row) { return row.param.name; }

void WalkTest::SetUp() { standin::Reset(); }

void WalkTest::TearDown() { standin::Reset(); }

void WalkTest::Build(const Paths& paths) {
  // Without this check a failed Keys would return here and the walk would run on half a tree.
  ASSERT_NO_FATAL_FAILURE(Keys(paths));
  ASSERT_TRUE(support::BuildOnStandin(support::AroundTheTarget(support::TreePlan())));
}

support::WalkRun WalkTest::Run(support::Entry entry, const WCHAR* path, std::size_t openHandles) {
  // Sized when the walk starts: keys that a hook adds later are within the
  // budget's room for another process's keys.
  support::WalkRun run = support::RunWalk(entry, path, support::BudgetForRegistry(), before_, after_);
  // A stopped run skips the checks below, which hold only for a walk that ended.
  if (!run.finished) {
    ADD_FAILURE() << support::StoppedText(run);
    return run;  // the buffer was left mid-walk
  }
  if (entry == support::Entry::Worker) {
    EXPECT_TRUE(run.bufferRestored) << "path not restored";
    EXPECT_TRUE(run.guardIntact) << "written past the path buffer";
  }
  EXPECT_EQ(standin::OpenHandleCount(), openHandles);
  return run;
}

void WalkTest::ExpectSentinelsIntact() {
  for (const auto& path : kSentinels) {
    EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, path)) << Utf8(path);
  }
  // Existence alone would miss a key created below these two.
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, kSentinels[0]).empty());
  EXPECT_TRUE(standin::ListTree(HKEY_CURRENT_USER, kSentinels[1]).empty());
}

void WalkTest::ExpectEnding(const support::WalkRun& run, const Ending& end) {
  EXPECT_EQ(run.result, end.result);
  // No value in `left` means the target is gone; an empty list means it stays without subkeys.
  EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, support::kTarget), end.left.has_value());
  if (end.left) {
    EXPECT_EQ(Left(), *end.left);
  }
}

void WalkTest::ExpectOnlyListedKeysNamed(const support::WalkRun& run, const std::u16string& start) {
  const std::size_t first = start.find_first_not_of(u'\\');
  const std::size_t last = start.find_last_not_of(u'\\');
  // "Software\TestDir\" gives first 0 and last 15, so 16 characters stay. With nothing but
  // separators, substr would throw on npos, hence the empty string.
  const std::u16string recorded = first == std::u16string::npos ? u"" : start.substr(first, last - first + 1);
  const auto unlisted = support::CallsOnUnlistedKeys(recorded, run.trace);
  std::string text;
  for (std::size_t i = 0; i < unlisted.size() && i < kShownCalls; ++i) {
    text += "\n  " + support::CallText(unlisted[i]);
  }
  EXPECT_TRUE(unlisted.empty()) << unlisted.size() << " calls on keys nobody listed, the first:" << text;
}

}  // namespace walktest
