// The walk on trees that other programs can leave in a hive: names that a
// null-terminated path cannot carry, links of every kind and security, and
// ordinary keys that carry a link's value. Each row gives the tree, the
// lines, the result and what is left; every row also checks that no call
// names a key the registry did not list and that nothing outside the target
// changed.
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/native/walk_fixture.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"
#include "tests/support/walker.h"

namespace walktest {
namespace {

using support::Append;
using support::Entered;
using support::FirstRefused;
using support::Joined;
using support::kClosed;
using support::kEnumFailed;
using support::KeysOutside;
using support::kFinalFailed;
using support::kFinalOk;
using support::kFirstDeleted;
using support::kOpened;
using support::kTarget;
using support::kTrying;
using support::OpenError;
using support::Under;
using support::Utf8;

using Paths = std::vector<std::u16string>;

// Outside the target: a tree and a leaf that grants every right, for links
// to point at.
const std::u16string kOutside = support::OutsideTree<std::u16string>();
const std::u16string kOutsideLeaf = kOutside + u"\\x";
const std::u16string kNowhere = support::Nowhere<std::u16string>();
const std::u16string kNul(1, u'\0');

struct CraftedCase {
  const char* name;
  std::function<void()> build;  // beside the sentinels and kOutside's tree
  std::vector<std::string> lines;
  BOOL result;
  // What is left below the target, as ListTree gives it; nothing where the
  // target itself is gone.
  std::optional<Paths> left;
};

void PrintTo(const CraftedCase& test, std::ostream* out) { *out << test.name; }

// The target enters, `leaves` subkeys (links or not) go at the first
// attempt, and the target's final delete ends as `last` says.
std::vector<std::string> TargetAfterLeaves(int leaves, const std::string& last) {
  std::vector<std::string> lines = Entered();
  for (int i = 0; i < leaves; ++i) {
    lines.push_back(kFirstDeleted);
  }
  Append(lines, {kClosed, last});
  return lines;
}

// The target lists one subkey it may not enter or delete, after `before`
// deleted leaves: it stops there.
std::vector<std::string> StopsAtTarget(int before) { return TargetAfterLeaves(before, kFinalFailed); }

// The target's `leaves` subkeys each deleted at the first attempt, then the
// target.
std::vector<std::string> TargetOfLeaves(int leaves) { return TargetAfterLeaves(leaves, kFinalOk); }

// A level that stops at a subkey it may not delete.
const std::vector<std::string> kStopsHere = {kClosed, kFinalFailed};

// A key without subkeys whose delete is refused: opened, not listed, left.
const std::vector<std::string> kLeafLeft = {
    FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed};

const CraftedCase kCases[] = {
    {"LoneNulNameDeepInTheTree",
     [] {
       Keys({Under(u"a"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")});
     },
     Joined({Entered(), {kFirstDeleted}, Entered(), Entered(), kStopsHere, kStopsHere, kStopsHere}), FALSE,
     Paths{Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")}},
    // Read as a string it is empty: the path would name the target itself.
    {"NameStartingWithNul",
     [] {
       Keys({Under(kNul + u"x\\inner"), Under(u"b")});
     },
     StopsAtTarget(0), FALSE, Paths{Under(kNul + u"x"), Under(kNul + u"x\\inner"), Under(u"b")}},
    // Read as a string it is "ab", a key nobody listed.
    {"NameWithNulInside", [] { Keys({Under(u"ab" + kNul + u"c\\inner")}); }, StopsAtTarget(0), FALSE,
     Paths{Under(u"ab" + kNul + u"c"), Under(u"ab" + kNul + u"c\\inner")}},
    {"EmptyName",
     [] {
       Keys({Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u""));
     },
     StopsAtTarget(0), FALSE, Paths{Under(u""), Under(u"z")}},
    // As a path it would name x's subkey y instead.
    {"NameHoldingASeparator",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u"x\\y"));
     },
     StopsAtTarget(1), FALSE, Paths{Under(u"x\\y"), Under(u"z")}},
    // A link is a key of the target: deleted itself, like any leaf, and
    // nothing behind it is touched.
    {"LinkUnderTheTargetIsDeletedItself",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       Link(Under(u"link"), kOutside);
     },
     TargetOfLeaves(3), TRUE, std::nullopt},
    {"DanglingLinkIsDeleted",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"dangling"), kNowhere);
     },
     TargetOfLeaves(2), TRUE, std::nullopt},
    {"TargetThatIsALinkIsDeletedItself", [] { Link(kTarget, kOutside); }, {kFirstDeleted}, TRUE, std::nullopt},
    {"LinkValuesOfOtherTypes",
     [] {
       Link(Under(u"none"), kOutsideLeaf, REG_NONE);
       Link(Under(u"string"), kOutsideLeaf, REG_SZ);
     },
     TargetOfLeaves(2), TRUE, std::nullopt},
    // Neither the link nor its target lets the user query a value; the
    // delete asks for neither, and the target is a leaf that grants DELETE.
    {"LinkAndItsTargetBothRefusingQueries",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutsideLeaf);
       Deny(Under(u"m"), KEY_QUERY_VALUE);
       Deny(kOutsideLeaf, KEY_QUERY_VALUE);
     },
     TargetOfLeaves(2), TRUE, std::nullopt},
    // Its listing open is the link's own, which grants reading: not listed,
    // and its final delete is refused as the first was. The leaf behind it
    // grants DELETE.
    {"LinkWhoseOwnSecurityRefusesDelete",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutsideLeaf);
       Deny(Under(u"m"), DELETE);
     },
     Joined({Entered(), {kFirstDeleted}, kLeafLeft, kStopsHere}), FALSE, Paths{Under(u"m")}},
    // The key behind it grants reading, which an open through the link
    // would get.
    {"LinkRefusingDeleteAndReads",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutside);
       Deny(Under(u"m"), DELETE | KEY_READ);
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
             kStopsHere}),
     FALSE, Paths{Under(u"m")}},
    {"TargetThatIsALinkRefusingDelete",
     [] {
       Link(kTarget, kOutsideLeaf);
       Deny(kTarget, DELETE);
     },
     kLeafLeft, FALSE, Paths{}},
    // The value's name is reserved for links: a key with subkeys that
    // carries it cannot be told from one, so it is not listed.
    {"OrdinaryKeyCarryingALinkValueName",
     [] {
       Keys({Under(u"a"), Under(u"v\\inner")});
       ASSERT_TRUE(standin::SetValue(HKEY_CURRENT_USER, Under(u"v"), u"SymbolicLinkValue", REG_SZ));
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed},
             {kClosed, kFinalFailed},
             kStopsHere}),
     FALSE, Paths{Under(u"v"), Under(u"v\\inner")}},
    // A leaf is deleted before anything asks.
    {"OrdinaryLeafCarryingALinkValueName",
     [] {
       Keys({Under(u"a"), Under(u"v")});
       ASSERT_TRUE(standin::SetValue(HKEY_CURRENT_USER, Under(u"v"), u"SymbolicLinkValue", REG_LINK));
     },
     TargetOfLeaves(2), TRUE, std::nullopt},
    // The delete's open succeeds, the delete of a key with subkeys does
    // not, and the open to list it is refused: an ordinary unreadable key.
    {"OrdinaryKeyThatRefusesReads",
     [] {
       Keys({Under(u"a"), Under(u"b\\c")});
       Deny(Under(u"b"), KEY_QUERY_VALUE);
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
             kStopsHere}),
     FALSE, Paths{Under(u"b"), Under(u"b\\c")}},
};

class CraftedTreeTest : public WalkTest, public ::testing::WithParamInterface<CraftedCase> {};

// The names a call may use: the target and every listed name that a
// null-terminated path carries whole.
std::set<std::u16string> Nameable() {
  std::set<std::u16string> named = {kTarget};
  for (const auto& call : standin::Trace()) {
    if (call.op == standin::Op::EnumKey && call.status == ERROR_SUCCESS && support::UsableName(call.name)) {
      named.insert(support::Join(call.path, call.name));
    }
  }
  return named;
}

TEST_P(CraftedTreeTest, EndsTruthfullyWithoutReachingPastWhatWasListed) {
  const CraftedCase& test = GetParam();
  Build({kOutsideLeaf, kOutside + u"\\y\\z"});
  ASSERT_NO_FATAL_FAILURE(test.build());
  const Paths outside = KeysOutside(kTarget);

  const auto run = Walk();
  EXPECT_EQ(run.lines, test.lines);
  EXPECT_EQ(run.result, test.result);
  EXPECT_EQ(standin::KeyExists(HKEY_CURRENT_USER, kTarget), test.left.has_value());
  if (test.left) {
    EXPECT_EQ(Left(), *test.left);
  }
  EXPECT_EQ(KeysOutside(kTarget), outside) << "keys outside the target changed";
  ExpectSentinelsIntact();
  // Each call on a key nobody listed, once.
  const auto named = Nameable();
  std::set<std::string> unlisted;
  for (const auto& call : standin::Trace()) {
    if (named.count(call.path) == 0) {
      unlisted.insert(std::string(standin::OpName(call.op)) + " " + Utf8(call.path));
    }
  }
  EXPECT_EQ(unlisted, std::set<std::string>{}) << "calls on keys nobody listed";
}

INSTANTIATE_TEST_SUITE_P(Trees, CraftedTreeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace walktest
