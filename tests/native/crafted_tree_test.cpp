// The walk on trees that other programs can leave in a hive: names that a
// null-terminated path cannot carry, links of every kind and security, and
// ordinary keys that carry a link's value. Rows of the tree tables, run by
// their one test body (walk_test.cpp): the tree, the lines, the result and
// what is left; every row also checks that no call names a key the registry
// did not list and that nothing outside the target changed.
#include <string>
#include <vector>

#include "tests/native/walk_fixture.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"

namespace walktest {
namespace {

const std::u16string kNul(1, u'\0');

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

const WalkCase kCrafted[] = {
    // Wine lists "_" and "[" before letters of either case: the leaf that
    // refuses its delete comes first, and the level stops before "a" and
    // "B". Listed as if upper-cased, both would have gone first.
    {"UndeletableUnderscoreLeafBesideALetter",
     [] {
       Keys({Under(u"a"), Under(u"_x")});
       Deny(Under(u"_x"), DELETE);
     },
     Joined({Entered(), kLeafLeft, kStopsHere}), Stays({Under(u"_x"), Under(u"a")})},
    {"UndeletableBracketLeafBesideACapital",
     [] {
       Keys({Under(u"B"), Under(u"[x")});
       Deny(Under(u"[x"), DELETE);
     },
     Joined({Entered(), kLeafLeft, kStopsHere}), Stays({Under(u"[x"), Under(u"B")})},
    {"LoneNulNameDeepInTheTree",
     [] {
       Keys({Under(u"a"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")});
     },
     Joined({Entered(), {kFirstDeleted}, Entered(), Entered(), kStopsHere, kStopsHere, kStopsHere}),
     Stays({Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")})},
    // Read as a string it is empty: the path would name the target itself.
    {"NameStartingWithNul",
     [] {
       Keys({Under(kNul + u"x\\inner"), Under(u"b")});
     },
     StopsAtTarget(0), Stays({Under(kNul + u"x"), Under(kNul + u"x\\inner"), Under(u"b")})},
    // Read as a string it is "ab", a key nobody listed.
    {"NameWithNulInside", [] { Keys({Under(u"ab" + kNul + u"c\\inner")}); }, StopsAtTarget(0),
     Stays({Under(u"ab" + kNul + u"c"), Under(u"ab" + kNul + u"c\\inner")})},
    {"EmptyName",
     [] {
       Keys({Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u""));
     },
     StopsAtTarget(0), Stays({Under(u""), Under(u"z")})},
    // As a path it would name x's subkey y instead.
    {"NameHoldingASeparator",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u"x\\y"));
     },
     StopsAtTarget(1), Stays({Under(u"x\\y"), Under(u"z")})},
    // A link is a key of the target: deleted itself, like any leaf, and
    // nothing behind it is touched.
    {"LinkUnderTheTargetIsDeletedItself",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       Link(Under(u"link"), kOutsideTree);
     },
     TargetOfLeaves(3), Gone()},
    {"DanglingLinkIsDeleted",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"dangling"), kNowhere);
     },
     TargetOfLeaves(2), Gone()},
    {"TargetThatIsALinkIsDeletedItself", [] { Link(kTarget, kOutsideTree); }, {kFirstDeleted}, Gone()},
    {"LinkValuesOfOtherTypes",
     [] {
       Link(Under(u"none"), kOutsideLeaf, REG_NONE);
       Link(Under(u"string"), kOutsideLeaf, REG_SZ);
     },
     TargetOfLeaves(2), Gone()},
    // Neither the link nor its target lets the user query a value; the
    // delete asks for neither, and the target is a leaf that grants DELETE.
    {"LinkAndItsTargetBothRefusingQueries",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutsideLeaf);
       Deny(Under(u"m"), KEY_QUERY_VALUE);
       Deny(kOutsideLeaf, KEY_QUERY_VALUE);
     },
     TargetOfLeaves(2), Gone()},
    // Its listing open is the link's own, which grants reading: not listed,
    // and its final delete is refused as the first was. The leaf behind it
    // grants DELETE.
    {"LinkWhoseOwnSecurityRefusesDelete",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutsideLeaf);
       Deny(Under(u"m"), DELETE);
     },
     Joined({Entered(), {kFirstDeleted}, kLeafLeft, kStopsHere}), Stays({Under(u"m")})},
    // The key behind it grants reading, which an open through the link
    // would get.
    {"LinkRefusingDeleteAndReads",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutsideTree);
       Deny(Under(u"m"), DELETE | KEY_READ);
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
             kStopsHere}),
     Stays({Under(u"m")})},
    {"TargetThatIsALinkRefusingDelete",
     [] {
       Link(kTarget, kOutsideLeaf);
       Deny(kTarget, DELETE);
     },
     kLeafLeft, Stays({})},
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
     Stays({Under(u"v"), Under(u"v\\inner")})},
    // A leaf is deleted before anything asks.
    {"OrdinaryLeafCarryingALinkValueName",
     [] {
       Keys({Under(u"a"), Under(u"v")});
       ASSERT_TRUE(standin::SetValue(HKEY_CURRENT_USER, Under(u"v"), u"SymbolicLinkValue", REG_LINK));
     },
     TargetOfLeaves(2), Gone()},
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
     Stays({Under(u"b"), Under(u"b\\c")})},
};

INSTANTIATE_TEST_SUITE_P(Crafted, WalkCaseTest, ::testing::ValuesIn(kCrafted), WalkCaseName);

}  // namespace
}  // namespace walktest
