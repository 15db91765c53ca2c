// The walk on stand-in trees: exact lines, result, what is left, handles,
// and the shared path buffer. The one test body of the walk's tables runs
// the cases both registries build (tests/support/walk_cases.h) and the
// stand-in's own: injected faults, the worker's own buffer, changes to the
// tree while the walk runs, made with hooks on its calls, and the names no
// hive holds (crafted_tree_test.cpp). The tests that look at the walk's
// calls or its handles follow.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/native/walk_fixture.h"
#include "tests/support/buffers.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_text.h"
#include "tests/support/standin_tree.h"
#include "tests/support/walker.h"

namespace walktest {
namespace {

std::u16string Chain(int levels) { return support::Chain<std::u16string>(levels); }

// Levels 0 to 250 below the target can enter a one-character child, so a
// chain 251 deep is deleted whole and one 252 deep is not.
using support::kDeepestChain;
static_assert(kDeepestChain == 251);

// A fault on the calls that delete (an open for DELETE, a delete, the close
// of a handle that can delete) or on those that list (an open for reading, a
// query, an enumeration, the close of a handle that can read). The level's
// own handle does both, so each fault reaches it too.
Fault DeleteFault(Op op, const std::u16string& path, LONG status) {
  return Fault::On(op).At(path).WithAccess(DELETE).Returning(status);
}
Fault ReadFault(Op op, const std::u16string& path, LONG status) {
  return Fault::On(op).At(path).WithAccess(KEY_READ).Returning(status);
}
// The level's open for both rights refused, as a key refusing one of them
// refuses it: each step then opens for what it needs alone.
Fault LevelOpenRefused(const std::u16string& path) {
  return Fault::On(Op::OpenKey).At(path).WithAccess(kLevelAccess).Returning(ERROR_ACCESS_DENIED);
}

// Faults injected into the stand-in's answers.
const StandinCase kInjectedFaults[] = {
    // The delete's own open succeeds; the platform refuses the delete of a
    // key with subkeys, then the open to list them.
    {"TargetThatCannotBeOpenedForListingIsLeftWhole",
     [] {
       Keys({Under(u"a"), Under(u"b\\c")});
       standin::AddFault(ReadFault(Op::OpenKey, kTarget, ERROR_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
     Stays({Under(u"a"), Under(u"b"), Under(u"b\\c")})},
    // The level's open and the listing open refused alike, the first
    // delete's open otherwise.
    {"PrintedNumbersAreTheReturnedStatusesAsSignedDecimals",
     [] {
       Keys({Under(u"a")});
       standin::AddFault(ReadFault(Op::OpenKey, kTarget, -2147483647 - 1));
       standin::AddFault(DeleteFault(Op::OpenKey, kTarget, -7).Once());
     },
     {FirstRefused(-7), kTrying, OpenError(-2147483647 - 1)},
     Stays({Under(u"a")})},
    // Not the NTSTATUS (STATUS_INVALID_HANDLE is -1073741816) but the
    // registry status it maps to.
    {"RefusedDeleteIsPrintedAsItsMappedStatus",
     [] {
       Keys({kTarget});
       standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_INVALID_HANDLE).Once());
     },
     {FirstRefused(ERROR_INVALID_HANDLE), kTrying, kOpened, kEnumFailed, kClosed, kFinalOk},
     Gone()},
    {"LeafWhoseDeleteIsRefused",
     [] {
       Keys({kTarget});
       standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed},
     Stays({})},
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
     Stays({Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\bad"), Under(u"m\\n\\later"), Under(u"z")})},
    // The child's open for listing says "not found" while the key is still
    // listed.
    {"ChildThatReportsDeletedButRemainsDoesNotLoop",
     [] {
       Keys({Under(u"ghost\\inner"), Under(u"later")});
       standin::AddFault(LevelOpenRefused(Under(u"ghost")));
       standin::AddFault(ReadFault(Op::OpenKey, Under(u"ghost"), ERROR_FILE_NOT_FOUND));
     },
     Joined({Entered(), {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kNotFound}, {kClosed, kFinalFailed}}),
     Stays({Under(u"ghost"), Under(u"ghost\\inner"), Under(u"later")})},
    // Nothing says the key is empty, so its last delete names the path
    // afresh; the key has no subkey, and goes.
    {"LevelWhoseFirstListingFailsIsDeletedByItsPath",
     [] {
       Keys({kTarget});
       standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_ACCESS_DENIED).Once());
       standin::AddFault(ReadFault(Op::EnumKey, kTarget, ERROR_ACCESS_DENIED).Once());
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalOk},
     Gone()},
    // The answer cannot rule out a link: the level is not listed.
    {"LevelWhoseLinkValueQueryFailsIsNotListed",
     [] {
       Keys({Under(u"a")});
       standin::AddFault(ReadFault(Op::QueryValue, kTarget, ERROR_ACCESS_DENIED));
     },
     {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed},
     Stays({Under(u"a")})},
};

// The worker's own buffer, which only the stand-in's runner watches: no
// separator is added behind a path that ends with one, so none may be taken
// away.
const StandinCase kWorkerBuffer[] = {
    StandinCase{"PathEndingWithASeparatorIsRestoredToItsOwnLength",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), Gone()}
        .StartingAt(kTarget + u"\\"),
};

// A key replaced under the walk: removed with what is below it, and the
// keys of `replacement` put at its place.
void Replace(const std::u16string& key, const Paths& replacement) {
  standin::RemoveTree(HKEY_CURRENT_USER, key);
  for (const auto& path : replacement) {
    standin::CreateKey(HKEY_CURRENT_USER, path);
  }
}

// The first successful delete of a key below `key`.
std::function<bool(const standin::Call&)> DeletedBelow(std::u16string key) {
  return [key = std::move(key)](const standin::Call& call) {
    return call.op == Op::DeleteKey && call.status == STATUS_SUCCESS && support::Below(call.path, key);
  };
}

// The registry changes while the walk runs, as another process or a
// platform that starts failing changes it, made with hooks on the walk's
// calls.
const StandinCase kChanges[] = {
    StandinCase{"EnumerationFailingMidLoopEndsTheLoop",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                Joined({Entered(), {kFirstDeleted, kClosed, kFinalFailed}}), Stays({Under(u"b")})}
        .Changing(AfterCall(
            [](const standin::Call& call) { return call.op == Op::EnumKey && call.path == kTarget; },
            [] { standin::AddFault(Fault::On(Op::EnumKey).At(kTarget).Once().Returning(ERROR_KEY_DELETED)); })),
    StandinCase{"SubkeyRemovedByAnotherProcessBeforeItsTurn",
                [] {
                  Keys({Under(u"a"), Under(u"b\\deep")});
                },
                Joined({Entered(),
                        {kFirstDeleted},                                           // a
                        {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound},  // b, gone meanwhile
                        {kClosed, kFinalOk}}),
                Gone()}
        .Changing(BeforeCall([](const standin::Call& call) { return call.path == Under(u"b"); },
                             [] { standin::RemoveTree(HKEY_CURRENT_USER, Under(u"b")); })),
    StandinCase{"SubkeyAddedByAnotherProcessDuringTheWalkIsDeletedToo",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                Joined({Entered(),
                        {kFirstDeleted, kFirstDeleted},  // a, b
                        Entered(),                       // late
                        {kFirstDeleted, kClosed, kFinalOk, kClosed, kFinalOk}}),
                Gone()}
        .Changing(AfterCall(
            [](const standin::Call& call) {
              return Is(call, Op::DeleteKey, DELETE, Under(u"a")) && call.status == STATUS_SUCCESS;
            },
            [] { standin::CreateKey(HKEY_CURRENT_USER, Under(u"late\\child")); })),
    // The handle now names a deleted key: it is not listed, and the final
    // delete finds nothing to delete.
    StandinCase{"TargetRemovedByAnotherProcessBeforeItsListingCountsAsDeleted",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalOk},
                Gone()}
        .Changing(AfterCall([](const standin::Call& call) { return Is(call, Op::DeleteKey, DELETE, kTarget); },
                            [] { standin::RemoveTree(HKEY_CURRENT_USER, kTarget); })),
    // Removed between the listing that found nothing left and the final
    // delete through the same handle: a delete through the handle of a
    // deleted key may answer STATUS_KEY_DELETED (Wine answers success), and
    // either counts as deleted.
    StandinCase{"TargetRemovedBeforeItsFinalDeleteCountsAsDeleted", [] { Keys({Under(u"a")}); },
                Joined({Entered(), {kFirstDeleted, kClosed, kFinalOk}}), Gone()}
        .Changing(AfterCall(
            [](const standin::Call& call) {
              return Is(call, Op::EnumKey, KEY_READ, kTarget) && call.status == ERROR_NO_MORE_ITEMS;
            },
            [] {
              standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
              standin::AddFault(Fault::On(Op::DeleteKey).At(kTarget).Once().Returning(STATUS_KEY_DELETED));
            })),
    // Another process deletes a level's key and puts a new one at its path
    // while the walk holds the old key's handle, once the first key below
    // it is deleted. A delete through that handle would succeed (on Wine)
    // and leave the new key: the handle's listing says the key is deleted,
    // so the last delete names the path afresh and the result tells what
    // stands there.
    StandinCase{"TargetReplacedByAKeyWithASubkeyWhileHeld",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                Joined({Entered(), {kFirstDeleted, kClosed, kFinalFailed}}), Stays({Under(u"new")})}
        .Changing(AfterCall(DeletedBelow(kTarget), [] { Replace(kTarget, {Under(u"new")}); })),
    StandinCase{"TargetReplacedByAKeyWithoutSubkeysWhileHeld",
                [] {
                  Keys({Under(u"a"), Under(u"b")});
                },
                Joined({Entered(), {kFirstDeleted, kClosed, kFinalOk}}), Gone()}
        .Changing(AfterCall(DeletedBelow(kTarget), [] { Replace(kTarget, {kTarget}); })),
    StandinCase{"KeyBelowReplacedByAKeyWithASubkeyWhileHeld",
                [] {
                  Keys({Under(u"m\\a"), Under(u"m\\b"), Under(u"z")});
                },
                Joined({Entered(), Entered(), {kFirstDeleted, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
                Stays({Under(u"m"), Under(u"m\\new"), Under(u"z")})}
        .Changing(AfterCall(DeletedBelow(Under(u"m")), [] { Replace(Under(u"m"), {Under(u"m\\new")}); })),
};

// The one body of the walk's tables: the shared cases, this file's faults,
// buffer and changes, and the names of crafted_tree_test.cpp.
TEST_P(WalkCaseTest, LinesResultWhatIsLeftAndKeysNamed) {
  const StandinCase& row = GetParam();
  ASSERT_TRUE(support::BuildOnStandin(support::AroundTheTarget(row.tree))) << "cannot build the tree";
  if (row.build) {
    ASSERT_NO_FATAL_FAILURE(row.build());
  }
  const Paths outsideBefore = support::KeysOutside(kTarget);
  bool changed = false;
  const standin::CallHook change = [&](const standin::Call& call) {
    if (!changed && row.change.at(call)) {
      changed = true;
      row.change.make();
    }
  };
  if (row.change.at && row.change.when == support::When::kBeforeTheCall) {
    Before(change);
  } else if (row.change.at) {
    After(change);
  }

  const auto run = Run(row.entry, row.path.c_str());
  if (!run.finished) {
    return;  // Run told what it did
  }
  EXPECT_EQ(changed, static_cast<bool>(row.change.at)) << "the change was not made";
  // One report where the lines part: what the run left follows from them.
  if (const std::string parted = support::LinesPartText(run.lines, row.lines); !parted.empty()) {
    FAIL() << parted << "\n  " << support::kWhereToLook
           << " (the fault suite names the rule where a run parts from them)";
  }
  ExpectEnding(run, row.end);
  EXPECT_EQ(support::KeysOutside(kTarget), outsideBefore) << "keys outside the target changed";
  ExpectSentinelsIntact();
  ExpectOnlyListedKeysNamed(run, row.path);
}

INSTANTIATE_TEST_SUITE_P(SharedShapes, WalkCaseTest, ::testing::ValuesIn(FromShared(support::ShapeCases())),
                         StandinCaseName);
INSTANTIATE_TEST_SUITE_P(SharedRefusals, WalkCaseTest, ::testing::ValuesIn(FromShared(support::RefusalCases())),
                         StandinCaseName);
INSTANTIATE_TEST_SUITE_P(SharedLinks, WalkCaseTest, ::testing::ValuesIn(FromShared(support::LinkCases())),
                         StandinCaseName);
INSTANTIATE_TEST_SUITE_P(SharedCrafted, WalkCaseTest, ::testing::ValuesIn(FromShared(support::CraftedCases())),
                         StandinCaseName);
INSTANTIATE_TEST_SUITE_P(SharedPaths, WalkCaseTest, ::testing::ValuesIn(FromShared(support::PathCases())),
                         StandinCaseName);
INSTANTIATE_TEST_SUITE_P(InjectedFaults, WalkCaseTest, ::testing::ValuesIn(kInjectedFaults), StandinCaseName);
INSTANTIATE_TEST_SUITE_P(WorkerBuffer, WalkCaseTest, ::testing::ValuesIn(kWorkerBuffer), StandinCaseName);
INSTANTIATE_TEST_SUITE_P(Changes, WalkCaseTest, ::testing::ValuesIn(kChanges), StandinCaseName);

// The level's close is reported; the close of a handle opened only to delete
// is not, and neither changes anything else. Each refused close leaves its
// handle open in the stand-in.
TEST_F(WalkTest, RefusedCloseIsReportedAndChangesNothingElse) {
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    std::string closeLine;
  };
  const Fault closeRefused = Fault::On(Op::CloseKey).At(kTarget).Once().Returning(ERROR_INVALID_HANDLE);
  const Case cases[] = {
      {"level's close", {closeRefused.WithAccess(KEY_READ)}, kCloseFailed},
      // The level's open refused, so that the deletes open handles of their own.
      {"delete's close", {LevelOpenRefused(kTarget).Once(), closeRefused.WithAccess(DELETE)}, kClosed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Reset();
    Build({Under(u"a")});
    for (const Fault& fault : c.faults) {
      standin::AddFault(fault);
    }
    const auto run = Walk(kTarget, 1);
    Lines expected = Entered();
    Append(expected, {kFirstDeleted, c.closeLine, kFinalOk});
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.result, TRUE);
    EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  }
}

// Each level opens its key once, for both rights, and makes its deletes and
// its listing through that handle; a key that refuses one of the rights is
// opened for each step alone, and a level whose subkey stayed names its path
// afresh for its last delete. A key found absent at any open gets no further
// call, and one that may be a link is deleted by its path afresh. Each call
// is written with the key it names and the rights its handle asks for or
// holds, which tell the handles apart: "both" is the level's handle, "read"
// the listing handle, "delete" the handle of a delete by path.
TEST_F(WalkTest, CallsOfEachLevel) {
  const auto calls = [] {
    const std::u16string prefix = kTarget + u"\\";
    Lines out;
    for (const auto& call : standin::Trace()) {
      const std::u16string rest = call.path == kTarget              ? u"TestDir"
                                  : call.path.rfind(prefix, 0) == 0 ? call.path.substr(prefix.size())
                                                                    : call.path;
      const char* rights = call.access == kLevelAccess ? "both"
                           : call.access == KEY_READ   ? "read"
                           : call.access == DELETE     ? "delete"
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
    // What the key lists do not say: faults, links.
    std::function<void()> build{};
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
      {"a target absent from the start", {}, {}, {"RegOpenKeyExW TestDir both"}},  // not found
      // The listing's open finds nothing: another process removed the key
      // after its refused delete.
      {"a key found absent at its listing's open",
       {Under(u"a")},
       {},
       {"RegOpenKeyExW TestDir both",                                  // refused
        "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete",  // refused: it has a subkey
        "RegCloseKey TestDir delete",                                  // then the listing's open:
        "RegOpenKeyExW TestDir read"},                                 // not found
       [] {
         standin::AddFault(LevelOpenRefused(kTarget));
         standin::AddFault(ReadFault(Op::OpenKey, kTarget, ERROR_FILE_NOT_FOUND));
       }},
      // Removed by another process after its level's open was refused: the
      // delete's open finds nothing, and so does the listing's.
      {"a refused level open followed by a delete whose open finds nothing",
       {kTarget},
       {},
       {"RegOpenKeyExW TestDir both",    // refused
        "RegOpenKeyExW TestDir delete",  // not found
        "RegOpenKeyExW TestDir read"},   // not found
       [] {
         standin::AddFault(LevelOpenRefused(kTarget));
         standin::AddFault(Fault::On(Op::OpenKey).At(kTarget).Returning(ERROR_FILE_NOT_FOUND));
       }},
      // The target is a link, refused its first delete once: not listed, it
      // is deleted by its path afresh, and nothing behind it is touched.
      {"a key that may be a link, whose last delete succeeds",
       {},
       {},
       {"RegOpenKeyExW TestDir both", "NtDeleteKey TestDir both",  // refused
        "RegQueryValueExW TestDir both",                           // the link value is there
        "RegCloseKey TestDir both", "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete",
        "RegCloseKey TestDir delete"},
       [] {
         Link(kTarget, kOutsideTree);
         standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_ACCESS_DENIED).Once());
       }},
      // Refused both rights at once, deleted by its path at the first attempt:
      // nothing more is asked of it.
      {"a key deleted by its path at the first attempt",
       {kTarget},
       {},
       {"RegOpenKeyExW TestDir both",  // refused
        "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete", "RegCloseKey TestDir delete"},
       [] { standin::AddFault(LevelOpenRefused(kTarget)); }},
      // Its listing's open refused: the key is left, with no further call.
      {"a key whose listing's open is refused",
       {Under(u"a")},
       {},
       {"RegOpenKeyExW TestDir both",                                  // refused
        "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete",  // refused: it has a subkey
        "RegCloseKey TestDir delete",                                  // then the listing's open:
        "RegOpenKeyExW TestDir read"},                                 // refused
       [] { standin::AddFault(ReadFault(Op::OpenKey, kTarget, ERROR_ACCESS_DENIED)); }},
      // Its first listing fails, here as for a name longer than the name
      // buffer: it is not tried again, and since nothing said the key is
      // empty, its last delete names the path afresh.
      {"a level whose first listing fails",
       {kTarget},
       {},
       {"RegOpenKeyExW TestDir both", "NtDeleteKey TestDir both",  // refused
        "RegQueryValueExW TestDir both",
        "RegEnumKeyExW TestDir both",  // more data
        "RegCloseKey TestDir both", "RegOpenKeyExW TestDir delete", "NtDeleteKey TestDir delete",
        "RegCloseKey TestDir delete"},
       [] {
         standin::AddFault(DeleteFault(Op::DeleteKey, kTarget, STATUS_ACCESS_DENIED).Once());
         standin::AddFault(ReadFault(Op::EnumKey, kTarget, ERROR_MORE_DATA).Once());
       }},
      // The name listed first carries a NUL, which no path does: the level
      // stops at it, without listing again.
      {"a name no path carries",
       {Under(std::u16string(1, u'\0') + u"x"), Under(u"z")},
       {},
       {"RegOpenKeyExW TestDir both", "NtDeleteKey TestDir both",  // refused: it has subkeys
        "RegQueryValueExW TestDir both",
        "RegEnumKeyExW TestDir both",  // the name with the NUL
        "RegCloseKey TestDir both", "RegOpenKeyExW TestDir delete",
        "NtDeleteKey TestDir delete",  // refused: it has subkeys
        "RegCloseKey TestDir delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    standin::Reset();
    Build(c.keys);
    for (const auto& path : c.undeletable) {
      Refuse(path, DELETE);
    }
    if (c.build) {
      ASSERT_NO_FATAL_FAILURE(c.build());
    }
    Walk();
    EXPECT_EQ(calls(), c.calls) << support::kWhereToLook;
  }
}

TEST_F(WalkTest, EveryCallOnAChainTooDeepNamesAWholePath) {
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
