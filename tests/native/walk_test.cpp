// The walk on stand-in trees: exact lines, result, what is left, handles,
// and the shared path buffer, for the shapes and failures the walk must
// handle.
#include <string>
#include <vector>

#include "tests/native/walk_support.h"

namespace walktest {
namespace {

using standin::Fault;
using standin::Op;

std::u16string Under(const std::u16string& rest) { return kTarget + u"\\" + rest; }

TEST_F(WalkTest, AbsentTargetCountsAsDeleted) {
  Build({});
  const auto run = Walk();
  EXPECT_EQ(run.lines, (std::vector<std::string>{FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound}));
  EXPECT_EQ(run.result, TRUE);
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, LeafIsDeletedAtTheFirstAttempt) {
  Build({kTarget});
  const auto run = Walk();
  EXPECT_EQ(run.lines, (std::vector<std::string>{kFirstDeleted}));
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, TwoLeaves) {
  Build({Under(u"one"), Under(u"two")});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, NestedTreeOfMixedDepthGoesDepthFirst) {
  // Listed case-insensitively: a (x, y (z)), B.
  Build({Under(u"a\\x"), Under(u"a\\y\\z"), Under(u"B")});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();  // TestDir
  Append(expected, Entered());                    // a
  Append(expected, {kFirstDeleted});              // x
  Append(expected, Entered());                    // y
  Append(expected, {kFirstDeleted});              // z
  Append(expected, {kClosed, kFinalOk});          // y
  Append(expected, {kClosed, kFinalOk});          // a
  Append(expected, {kFirstDeleted});              // B
  Append(expected, {kClosed, kFinalOk});          // TestDir
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, TargetThatCannotBeOpenedIsLeftWhole) {
  Build({Under(u"a"), Under(u"b\\c")});
  standin::AddFault(Fault{Op::OpenKey, kTarget, 0, false, ERROR_ACCESS_DENIED});
  const auto run = Walk();
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)}));
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"a"), Under(u"b"), Under(u"b\\c")}));
}

TEST_F(WalkTest, PrintedNumbersAreTheReturnedStatusesAsSignedDecimals) {
  Build({Under(u"a")});
  standin::AddFault(Fault{Op::DeleteKey, kTarget, 0, true, -7});
  standin::AddFault(Fault{Op::OpenKey, kTarget, 0, false, -2147483647 - 1});
  const auto run = Walk();
  EXPECT_EQ(run.lines, (std::vector<std::string>{FirstRefused(-7), kTrying, OpenError(-2147483647 - 1)}));
  EXPECT_EQ(run.result, FALSE);
}

TEST_F(WalkTest, LeafWhoseDeleteIsRefused) {
  Build({kTarget});
  standin::AddFault(Fault{Op::DeleteKey, kTarget, 0, false, ERROR_ACCESS_DENIED});
  const auto run = Walk();
  EXPECT_EQ(run.lines, (std::vector<std::string>{FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed,
                                                 kClosed, kFinalFailed}));
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

TEST_F(WalkTest, UndeletableSubkeyStopsTheWalkAndFailureClimbs) {
  Build({Under(u"a"), Under(u"m\\n\\bad"), Under(u"m\\n\\later"), Under(u"z")});
  standin::AddFault(Fault{Op::DeleteKey, Under(u"m\\n\\bad"), 0, false, ERROR_ACCESS_DENIED});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();  // TestDir
  Append(expected, {kFirstDeleted});              // a
  Append(expected, Entered());                    // m
  Append(expected, Entered());                    // n
  Append(expected, {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed});
  Append(expected, {kClosed, kFinalFailed});  // n
  Append(expected, {kClosed, kFinalFailed});  // m
  Append(expected, {kClosed, kFinalFailed});  // TestDir
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\bad"),
                                                 Under(u"m\\n\\later"), Under(u"z")}));
  ExpectSentinelsIntact();
}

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
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"b")}));
}

TEST_F(WalkTest, RefusedCloseIsReportedAndChangesNothingElse) {
  Build({Under(u"a")});
  // Armed once the level's own handle is open, so the link check's close
  // is not the one refused.
  standin::SetAfterHook([](const standin::Call& call) {
    if (call.op == Op::OpenKey && call.options == 0 && call.path == kTarget) {
      standin::AddFault(Fault{Op::CloseKey, kTarget, 0, true, ERROR_INVALID_HANDLE});
    }
  });
  // The refused close leaves its handle open in the stand-in.
  const auto run = Walk(kTarget, 1);
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kCloseFailed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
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
  std::vector<std::string> expected = Entered();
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
    if (!added && call.op == Op::DeleteKey && call.path == Under(u"a") && call.status == ERROR_SUCCESS) {
      added = true;
      standin::CreateKey(HKEY_CURRENT_USER, Under(u"late\\child"));
    }
  });
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kFirstDeleted});  // a, b
  Append(expected, Entered());                       // late
  Append(expected, {kFirstDeleted, kClosed, kFinalOk, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

TEST_F(WalkTest, TargetRemovedByAnotherProcessAfterItsOpenCountsAsDeleted) {
  Build({Under(u"a"), Under(u"b")});
  bool removed = false;
  standin::SetAfterHook([&](const standin::Call& call) {
    if (!removed && call.op == Op::OpenKey && call.options == 0 && call.path == kTarget) {
      removed = true;
      standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
    }
  });
  const auto run = Walk();
  // The handle now names a deleted key: its enumeration says so, and the
  // final delete finds nothing to delete.
  EXPECT_EQ(run.lines, (std::vector<std::string>{FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed,
                                                 kClosed, kFinalOk}));
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, NamesOf255Characters) {
  const std::u16string first(255, u'A');
  const std::u16string second(255, u'b');
  Build({Under(first), Under(second)});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  ExpectSentinelsIntact();
}

// Lines of a chain of single-character keys below the target, `levels` deep,
// all deletable.
std::vector<std::string> ChainLines(int levels) {
  std::vector<std::string> lines;
  for (int i = 0; i < levels; ++i) {
    Append(lines, Entered());
  }
  lines.push_back(kFirstDeleted);
  for (int i = 0; i < levels; ++i) {
    Append(lines, {kClosed, kFinalOk});
  }
  return lines;
}

std::u16string Chain(int levels) {
  std::u16string path = kTarget;
  for (int i = 0; i < levels; ++i) {
    path += u"\\c";
  }
  return path;
}

// A level enters a one-character child only while path, separator, name and
// terminator fit in 520, that is with a path of at most 517 characters. The
// target has 16 and each level adds 2: levels 0 to 250 can enter their
// child, so a chain 251 deep is deleted whole and one 252 deep is not.
constexpr int kDeepestChain = 251;

TEST_F(WalkTest, DeepestChainThatFitsIsDeletedWhole) {
  Build({Chain(kDeepestChain)});
  const auto run = Walk();
  EXPECT_EQ(run.lines, ChainLines(kDeepestChain));
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  ExpectSentinelsIntact();
}

TEST_F(WalkTest, ChainOneLevelDeeperStopsWithoutACutPath) {
  // "a" is listed before the chain and can be reached; the chain cannot.
  Build({Under(u"a"), Chain(kDeepestChain + 1)});
  const auto run = Walk();

  std::vector<std::string> expected = Entered();  // TestDir
  expected.push_back(kFirstDeleted);              // a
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

TEST_F(WalkTest, PathWithNoRoomForItsSeparatorStopsAtThatLevel) {
  // 16 + 1 + 255 + 1 + 246 = 519 characters: the separator and its
  // terminator do not both fit behind it.
  const std::u16string full = Under(std::u16string(255, u'n') + u"\\" + std::u16string(246, u'm'));
  ASSERT_EQ(full.size(), 519U);
  Build({full + u"\\x"});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, Entered());
  Append(expected, Entered());  // the 519-character level
  Append(expected, {kClosed, kFinalFailed, kClosed, kFinalFailed, kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, full + u"\\x"));
}

TEST_F(WalkTest, ChildThatReportsDeletedButRemainsDoesNotLoop) {
  // The child's open says "not found" while the key is still listed.
  Build({Under(u"ghost\\inner"), Under(u"later")});
  standin::AddFault(Fault{Op::OpenKey, Under(u"ghost"), 0, false, ERROR_FILE_NOT_FOUND});
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kNotFound});
  Append(expected, {kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"ghost"), Under(u"ghost\\inner"), Under(u"later")}));
}

TEST_F(WalkTest, LinkUnderTheTargetIsNeitherFollowedNorDeleted) {
  Build({Under(u"a"), Under(u"z"), u"Software\\Outside\\x"});
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, Under(u"link"), HKEY_CURRENT_USER, u"Software\\Outside"));
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted});  // a; the link level prints nothing
  Append(expected, {kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"link"), Under(u"z")}));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"Software\\Outside\\x"));
}

TEST_F(WalkTest, TargetThatIsALinkIsLeftAlone) {
  Build({u"Software\\Outside\\x"});
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, kTarget, HKEY_CURRENT_USER, u"Software\\Outside"));
  const auto run = Walk();
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"Software\\Outside\\x"));
}

TEST_F(WalkTest, DanglingLinkEndsTheRun) {
  Build({Under(u"a")});
  ASSERT_TRUE(standin::CreateLink(HKEY_CURRENT_USER, Under(u"dangling"), HKEY_CURRENT_USER, u"Software\\Nowhere"));
  const auto run = Walk();
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kClosed, kFinalFailed});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, FALSE);
  EXPECT_EQ(Left(), (std::vector<std::u16string>{Under(u"dangling")}));
}

TEST_F(WalkTest, PathEndingWithASeparatorIsRestoredToItsOwnLength) {
  // No separator is added behind it, so none may be taken away.
  Build({Under(u"a"), Under(u"b")});
  const auto run = Walk(kTarget + u"\\");
  std::vector<std::string> expected = Entered();
  Append(expected, {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk});
  EXPECT_EQ(run.lines, expected);
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

}  // namespace
}  // namespace walktest
