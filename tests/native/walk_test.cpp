// The walk on stand-in trees: exact lines, result, what is left, handles,
// and the shared path buffer, for the shapes and failures the walk must
// handle. Trees and fixed faults are rows of one table; the tests whose
// registry changes while the walk runs, or that look at its calls, follow.
// Links and names other programs leave are in crafted_tree_test.cpp.
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/native/walk_fixture.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"
#include "tests/support/walker.h"

namespace walktest {
namespace {

using standin::Fault;
using standin::Op;
using support::Append;
using support::Entered;
using support::FirstRefused;
using support::Joined;
using support::kClosed;
using support::kCloseFailed;
using support::kEnumFailed;
using support::KeysOutside;
using support::kFinalFailed;
using support::kFinalOk;
using support::kFirstDeleted;
using support::kNotFound;
using support::kOpened;
using support::kTarget;
using support::kTrying;
using support::OpenError;
using support::Under;
using support::Utf8;

using Lines = std::vector<std::string>;
using Paths = std::vector<std::u16string>;

struct WalkCase {
  const char* name;
  std::function<void()> build;  // keys, links and faults, beside the sentinels
  Lines lines;
  BOOL result;
  // What is left below the target, as ListTree gives it; nothing where the
  // target itself is gone.
  std::optional<Paths> left;
  std::u16string path = kTarget;  // where the walk starts
};

void PrintTo(const WalkCase& row, std::ostream* out) { *out << row.name; }

// Lines of a chain of single-character keys below the target, `levels` deep,
// all deletable.
Lines ChainLines(int levels) {
  Lines lines;
  for (int i = 0; i < levels; ++i) {
    Append(lines, Entered());
  }
  lines.push_back(kFirstDeleted);
  for (int i = 0; i < levels; ++i) {
    Append(lines, {kClosed, kFinalOk});
  }
  return lines;
}

std::u16string Chain(int levels) { return support::Chain<std::u16string>(levels); }

// Levels 0 to 250 below the target can enter a one-character child, so a
// chain 251 deep is deleted whole and one 252 deep is not.
using support::kDeepestChain;
static_assert(kDeepestChain == 251);

// 16 + 1 + 255 + 1 + 246 = 519 characters: the separator and its terminator
// do not both fit behind it.
const std::u16string kNoRoomForSeparator = Under(std::u16string(255, u'n') + u"\\" + std::u16string(246, u'm'));

// A fault on the calls that delete (an open for DELETE, a delete, the close
// of a handle that can delete) or on those that list (an open for reading, a
// query, an enumeration, the close of a handle that can read). The level's
// own handle does both, so each fault reaches it too.
Fault DeleteFault(Op op, const std::u16string& path, LONG status, bool once = false) {
  return Fault{op, path, 0, once, status, DELETE};
}
Fault ReadFault(Op op, const std::u16string& path, LONG status) { return Fault{op, path, 0, false, status, KEY_READ}; }
// The level's open for both rights refused, as a key refusing one of them
// refuses it: each step then opens for what it needs alone.
Fault LevelOpenRefused(const std::u16string& path, bool once = false) {
  return Fault{Op::OpenKey, path, 0, once, ERROR_ACCESS_DENIED, DELETE | KEY_READ};
}

const WalkCase kCases[] = {
    {"AbsentTargetCountsAsDeleted",
     [] {},
     {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound},
     TRUE,
     std::nullopt},
    {"LeafIsDeletedAtTheFirstAttempt", [] { Keys({kTarget}); }, {kFirstDeleted}, TRUE, std::nullopt},
    {"TwoLeaves",
     [] {
       Keys({Under(u"one"), Under(u"two")});
     },
     Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), TRUE, std::nullopt},
    // Listed case-insensitively: a (x, y (z)), B.
    {"NestedTreeOfMixedDepthGoesDepthFirst",
     [] {
       Keys({Under(u"a\\x"), Under(u"a\\y\\z"), Under(u"B")});
     },
     Joined({Entered(),              // TestDir
             Entered(),              // a
             {kFirstDeleted},        // x
             Entered(),              // y
             {kFirstDeleted},        // z
             {kClosed, kFinalOk},    // y
             {kClosed, kFinalOk},    // a
             {kFirstDeleted},        // B
             {kClosed, kFinalOk}}),  // TestDir
     TRUE, std::nullopt},
    // The delete's own open succeeds; the platform refuses the delete of a
    // key with subkeys, then the open to list them.
    {"TargetThatCannotBeOpenedForListingIsLeftWhole",
     [] {
       Keys({Under(u"a"), Under(u"b\\c")});
       standin::AddFault(ReadFault(Op::OpenKey, kTarget, ERROR_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
     FALSE,
     Paths{Under(u"a"), Under(u"b"), Under(u"b\\c")}},
    // The level's open and the listing open refused alike, the first
    // delete's open otherwise.
    {"PrintedNumbersAreTheReturnedStatusesAsSignedDecimals",
     [] {
       Keys({Under(u"a")});
       standin::AddFault(ReadFault(Op::OpenKey, kTarget, -2147483647 - 1));
       standin::AddFault(DeleteFault(Op::OpenKey, kTarget, -7, true));
     },
     {FirstRefused(-7), kTrying, OpenError(-2147483647 - 1)},
     FALSE,
     Paths{Under(u"a")}},
    // Not the NTSTATUS (STATUS_INVALID_HANDLE is -1073741816) but the
    // registry status it maps to.
    {"RefusedDeleteIsPrintedAsItsMappedStatus",
     [] {
       Keys({kTarget});
       standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_INVALID_HANDLE, true));
     },
     {FirstRefused(ERROR_INVALID_HANDLE), kTrying, kOpened, kEnumFailed, kClosed, kFinalOk},
     TRUE,
     std::nullopt},
    {"LeafWhoseDeleteIsRefused",
     [] {
       Keys({kTarget});
       standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed},
     FALSE,
     Paths{}},
    {"UndeletableSubkeyStopsTheWalkAndFailureClimbs",
     [] {
       Keys({Under(u"a"), Under(u"m\\n\\bad"), Under(u"m\\n\\later"), Under(u"z")});
       standin::AddFault(DeleteFault(Op::DeleteKey, Under(u"m\\n\\bad"), STATUS_ACCESS_DENIED));
     },
     Joined({Entered(),        // TestDir
             {kFirstDeleted},  // a
             Entered(),        // m
             Entered(),        // n
             {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed},
             {kClosed, kFinalFailed},    // n
             {kClosed, kFinalFailed},    // m
             {kClosed, kFinalFailed}}),  // TestDir
     FALSE, Paths{Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\bad"), Under(u"m\\n\\later"), Under(u"z")}},
    {"NamesOf255Characters",
     [] {
       Keys({Under(std::u16string(255, u'A')), Under(std::u16string(255, u'b'))});
     },
     Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), TRUE, std::nullopt},
    {"DeepestChainThatFitsIsDeletedWhole", [] { Keys({Chain(kDeepestChain)}); }, ChainLines(kDeepestChain), TRUE,
     std::nullopt},
    {"PathWithNoRoomForItsSeparatorStopsAtThatLevel",
     [] {
       ASSERT_EQ(kNoRoomForSeparator.size(), support::kPathCch - 1);
       Keys({kNoRoomForSeparator + u"\\x"});
     },
     Joined({Entered(),
             Entered(),
             Entered(),  // the 519-character level
             {kClosed, kFinalFailed, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
     FALSE, Paths{Under(std::u16string(255, u'n')), kNoRoomForSeparator, kNoRoomForSeparator + u"\\x"}},
    // The child's open for listing says "not found" while the key is still
    // listed.
    {"ChildThatReportsDeletedButRemainsDoesNotLoop",
     [] {
       Keys({Under(u"ghost\\inner"), Under(u"later")});
       standin::AddFault(LevelOpenRefused(Under(u"ghost")));
       standin::AddFault(ReadFault(Op::OpenKey, Under(u"ghost"), ERROR_FILE_NOT_FOUND));
     },
     Joined({Entered(), {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kNotFound}, {kClosed, kFinalFailed}}), FALSE,
     Paths{Under(u"ghost"), Under(u"ghost\\inner"), Under(u"later")}},
    // The answer cannot rule out a link: the level is not listed.
    {"LevelWhoseLinkValueQueryFailsIsNotListed",
     [] {
       Keys({Under(u"a")});
       standin::AddFault(ReadFault(Op::QueryValue, kTarget, ERROR_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed},
     FALSE,
     Paths{Under(u"a")}},
    // No separator is added behind it, so none may be taken away.
    {"PathEndingWithASeparatorIsRestoredToItsOwnLength",
     [] {
       Keys({Under(u"a"), Under(u"b")});
     },
     Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), TRUE, std::nullopt, kTarget + u"\\"},
};

class WalkCaseTest : public WalkTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkCaseTest, LinesResultAndWhatIsLeft) {
  const WalkCase& row = GetParam();
  Build({});
  ASSERT_NO_FATAL_FAILURE(row.build());
  const Paths outside = KeysOutside(kTarget);

  const auto run = Walk(row.path);
  EXPECT_EQ(run.lines, row.lines);
  EXPECT_EQ(run.result, row.result);
  EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, kTarget), row.left.has_value());
  if (row.left) {
    EXPECT_EQ(Left(), *row.left);
  }
  EXPECT_EQ(KeysOutside(kTarget), outside) << "keys outside the target changed";
  ExpectSentinelsIntact();
}

INSTANTIATE_TEST_SUITE_P(Trees, WalkCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<WalkCase>& row) { return std::string(row.param.name); });

TEST_F(WalkTest, EnumerationFailingMidLoopEndsTheLoop) {
  Build({Under(u"a"), Under(u"b")});
  bool armed = false;
  standin::SetAfterHook([&](const standin::Call& call) {
    if (!armed && call.op == Op::EnumKey && call.path == kTarget) {
      armed = true;
      standin::AddFault(Fault{Op::EnumKey, kTarget, 0, true, ERROR_KEY_DELETED});
    }
  });
  const auto run = Walk();
  Lines expected = Entered();
  Append(expected, {kFirstDeleted, kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (Paths{Under(u"b")}));
}

// The level's close is reported; the close of a handle opened only to delete
// is not, and neither changes anything else. Each refused close leaves its
// handle open in the stand-in.
TEST_F(WalkTest, RefusedCloseIsReportedAndChangesNothingElse) {
  struct Case {
    const char* what;
    bool levelOpenRefused;  // so that the deletes open handles of their own
    REGSAM access;          // the handle refused its close
    std::string closeLine;
  };
  for (const Case& c :
       {Case{"level's close", false, KEY_READ, kCloseFailed}, Case{"delete's close", true, DELETE, kClosed}}) {
    SCOPED_TRACE(c.what);
    standin::Reset();
    standin::StartCapture();
    Build({Under(u"a")});
    if (c.levelOpenRefused) {
      standin::AddFault(LevelOpenRefused(kTarget, true));
    }
    standin::AddFault(Fault{Op::CloseKey, kTarget, 0, true, ERROR_INVALID_HANDLE, c.access});
    const auto run = Walk(kTarget, 1);
    Lines expected = Entered();
    Append(expected, {kFirstDeleted, c.closeLine, kFinalOk});
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.result, TRUE);
    EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  }
}

TEST_F(WalkTest, SubkeyRemovedByAnotherProcessBeforeItsTurn) {
  Build({Under(u"a"), Under(u"b\\deep")});
  bool removed = false;
  Before([&](const standin::Call& call) {
    if (!removed && call.path == Under(u"b")) {
      removed = true;
      standin::RemoveTree(HKEY_CURRENT_USER, Under(u"b"));
    }
  });
  const auto run = Walk();
  Lines expected = Entered();
  Append(expected, {kFirstDeleted});                                           // a
  Append(expected, {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound});  // b, gone meanwhile
  Append(expected, {kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

TEST_F(WalkTest, SubkeyAddedByAnotherProcessDuringTheWalkIsDeletedToo) {
  Build({Under(u"a"), Under(u"b")});
  bool added = false;
  standin::SetAfterHook([&](const standin::Call& call) {
    if (!added && Is(call, Op::DeleteKey, DELETE, Under(u"a")) && call.status == STATUS_SUCCESS) {
      added = true;
      standin::CreateKey(HKEY_CURRENT_USER, Under(u"late\\child"));
    }
  });
  const auto run = Walk();
  Lines expected = Entered();
  Append(expected, {kFirstDeleted, kFirstDeleted});  // a, b
  Append(expected, Entered());                       // late
  Append(expected, {kFirstDeleted, kClosed, kFinalOk, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

TEST_F(WalkTest, TargetRemovedByAnotherProcessBeforeItsListingCountsAsDeleted) {
  Build({Under(u"a"), Under(u"b")});
  bool removed = false;
  standin::SetAfterHook([&](const standin::Call& call) {
    if (!removed && Is(call, Op::DeleteKey, DELETE, kTarget)) {
      removed = true;
      standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
    }
  });
  const auto run = Walk();
  // The handle now names a deleted key: it is not listed, and the final
  // delete finds nothing to delete.
  EXPECT_EQ(run.lines, (Lines{FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalOk}));
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

// Removed between the listing that found nothing left and the final delete
// through the same handle: a delete through the handle of a deleted key may
// answer STATUS_KEY_DELETED (Wine answers success), and either counts as
// deleted.
TEST_F(WalkTest, TargetRemovedBeforeItsFinalDeleteCountsAsDeleted) {
  Build({Under(u"a")});
  bool removed = false;
  standin::SetAfterHook([&](const standin::Call& call) {
    if (!removed && Is(call, Op::EnumKey, KEY_READ, kTarget) && call.status == ERROR_NO_MORE_ITEMS) {
      removed = true;
      standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
      standin::AddFault(Fault{Op::DeleteKey, kTarget, 0, true, STATUS_KEY_DELETED});
    }
  });
  const auto run = Walk();
  Lines expected = Entered();
  Append(expected, {kFirstDeleted, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_TRUE(removed);
  ExpectSentinelsIntact();
}

// Each level opens its key once, for both rights, and makes its deletes and
// its listing through that handle; a key that refuses one of the rights is
// opened for each step alone, and a level whose subkey stayed names its path
// afresh for its last delete.
TEST_F(WalkTest, CallsOfEachLevel) {
  const auto calls = [] {
    const std::u16string prefix = kTarget + u"\\";
    Lines out;
    for (const auto& call : standin::Trace()) {
      const std::u16string rest = call.path == kTarget ? u"TestDir" : call.path.substr(prefix.size());
      const char* rights = call.access == (DELETE | KEY_READ) ? "both"
                           : call.access == KEY_READ          ? "read"
                           : call.access == DELETE            ? "delete"
                                                              : "?";
      out.push_back(std::string(standin::OpName(call.op)) + " " + Utf8(rest) + " " + rights);
    }
    return out;
  };
  struct Case {
    const char* what;
    Paths keys;
    Paths undeletable;
    Lines calls;
  };
  const Case cases[] = {
      {"every key grants both rights",
       {Under(u"a"), Under(u"b\\c")},
       {},
       {"RegOpenKeyExW TestDir both", "NtDeleteKey TestDir both", "RegQueryValueExW TestDir both",
        "RegEnumKeyExW TestDir both",  // a
        "RegOpenKeyExW a both",       "NtDeleteKey a both",       "RegCloseKey a both",
        "RegEnumKeyExW TestDir both",  // b
        "RegOpenKeyExW b both",       "NtDeleteKey b both",       "RegQueryValueExW b both",
        "RegEnumKeyExW b both",  // c
        "RegOpenKeyExW b\\c both",    "NtDeleteKey b\\c both",    "RegCloseKey b\\c both",
        "RegEnumKeyExW b both",  // none left
        "NtDeleteKey b both",         "RegCloseKey b both",
        "RegEnumKeyExW TestDir both",  // none left
        "NtDeleteKey TestDir both",   "RegCloseKey TestDir both"}},
      {"a key that refuses DELETE",
       {Under(u"r\\x")},
       {Under(u"r")},
       {"RegOpenKeyExW TestDir both", "NtDeleteKey TestDir both", "RegQueryValueExW TestDir both",
        "RegEnumKeyExW TestDir both",                                               // r
        "RegOpenKeyExW r both",                                                     // refused
        "RegOpenKeyExW r delete",                                                   // refused
        "RegOpenKeyExW r read", "RegQueryValueExW r read", "RegEnumKeyExW r read",  // x
        "RegOpenKeyExW r\\x both", "NtDeleteKey r\\x both", "RegCloseKey r\\x both",
        "RegEnumKeyExW r read",  // none left
        "RegCloseKey r read",
        "RegOpenKeyExW r delete",  // refused
        "RegCloseKey TestDir both", "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete",
        "RegCloseKey TestDir delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Reset();
    standin::SetTracing(true);
    standin::StartCapture();
    Build(c.keys);
    for (const auto& path : c.undeletable) {
      Deny(path, DELETE);
    }
    Walk();
    EXPECT_EQ(calls(), c.calls);
  }
}

// Another process deletes a level's key and puts a new one at its path while
// the walk holds the old key's handle. A delete through that handle would
// succeed (on Wine) and leave the new key: the handle's listing says the key
// is deleted, so the last delete names the path afresh and the result tells
// what stands there.
TEST_F(WalkTest, LevelKeyReplacedWhileTheWalkHoldsIt) {
  struct Case {
    const char* what;
    Paths keys;
    std::u16string replaced;  // after the first key below it is deleted
    Paths replacement;
    Lines lines;
    BOOL result;
    std::optional<Paths> left;
  };
  const Case cases[] = {
      {"the target, by a key with a subkey",
       {Under(u"a"), Under(u"b")},
       kTarget,
       {Under(u"new")},
       Joined({Entered(), {kFirstDeleted, kClosed, kFinalFailed}}),
       FALSE,
       Paths{Under(u"new")}},
      {"the target, by a key without subkeys",
       {Under(u"a"), Under(u"b")},
       kTarget,
       {kTarget},
       Joined({Entered(), {kFirstDeleted, kClosed, kFinalOk}}),
       TRUE,
       std::nullopt},
      {"a key below it, by a key with a subkey",
       {Under(u"m\\a"), Under(u"m\\b"), Under(u"z")},
       Under(u"m"),
       {Under(u"m\\new")},
       Joined({Entered(), Entered(), {kFirstDeleted, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
       FALSE,
       Paths{Under(u"m"), Under(u"m\\new"), Under(u"z")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Reset();
    standin::StartCapture();
    Build(c.keys);
    bool replaced = false;
    standin::SetAfterHook([&](const standin::Call& call) {
      if (!replaced && call.op == Op::DeleteKey && call.status == STATUS_SUCCESS &&
          support::Below(call.path, c.replaced)) {
        replaced = true;
        standin::RemoveTree(HKEY_CURRENT_USER, c.replaced);
        for (const auto& path : c.replacement) {
          standin::CreateKey(HKEY_CURRENT_USER, path);
        }
      }
    });
    const auto run = Walk();
    EXPECT_TRUE(replaced);
    EXPECT_EQ(run.lines, c.lines);
    EXPECT_EQ(run.result, c.result);
    EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, kTarget), c.left.has_value());
    if (c.left) {
      EXPECT_EQ(Left(), *c.left);
    }
    ExpectSentinelsIntact();
  }
}

TEST_F(WalkTest, ChainOneLevelDeeperStopsWithoutACutPath) {
  // "a" is listed before the chain and can be reached; the chain cannot.
  Build({Under(u"a"), Chain(kDeepestChain + 1)});
  const auto run = Walk();

  Lines expected = Entered();         // TestDir
  expected.push_back(kFirstDeleted);  // a
  for (int i = 1; i < kDeepestChain; ++i) {
    Append(expected, Entered());
  }
  // The deepest level lists its child but has no room for its name.
  Append(expected, Entered());
  for (int i = 0; i <= kDeepestChain; ++i) {
    Append(expected, {kClosed, kFinalFailed});
  }
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, Under(u"a")));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, Chain(kDeepestChain + 1)));
  ExpectSentinelsIntact();
  // Every call named the target or a key below it that exists in full.
  for (const auto& call : standin::Trace()) {
    EXPECT_EQ(call.path.rfind(kTarget, 0), 0U) << Utf8(call.path);
    EXPECT_TRUE(call.path == Under(u"a") || call.path.size() <= Chain(kDeepestChain).size()) << Utf8(call.path);
  }
}

}  // namespace
}  // namespace walktest
