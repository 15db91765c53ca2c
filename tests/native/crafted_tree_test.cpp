// The walk on trees that other programs can leave in a hive: names that a
// null-terminated path cannot carry, and links that hide from the check.
// Each row gives the tree, the lines and what is left; every row also
// checks that no call names a key the registry did not list and that
// nothing outside the target changed.
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "tests/native/walk_support.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_walk.h"
#include "tests/support/walk_rules.h"

namespace walktest {
namespace {

using standin::Fault;
using standin::Op;
using support::Append;
using support::Entered;
using support::FirstRefused;
using support::Joined;
using support::kClosed;
using support::kFinalFailed;
using support::kFirstDeleted;
using support::kNotFound;
using support::kTarget;
using support::kTrying;
using support::OpenError;
using support::Under;
using support::Utf8;

const std::u16string kOutside = u"Software\\Outside";
const std::u16string kNul(1, u'\0');

struct CraftedCase {
  const char* name;
  std::function<void()> build;  // beside the sentinels and kOutside's tree
  std::vector<std::string> lines;
  std::vector<std::u16string> left;  // below the target, as ListTree gives it
};

void PrintTo(const CraftedCase& test, std::ostream* out) { *out << test.name; }

void DenyCheck(const std::u16string& path) {
  ASSERT_TRUE(standin::DenyAccess(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE));
}

// The target lists one subkey it may not enter, after `before` deleted
// leaves: it stops there.
std::vector<std::string> StopsAtTarget(int before) {
  std::vector<std::string> lines = Entered();
  for (int i = 0; i < before; ++i) {
    lines.push_back(kFirstDeleted);
  }
  Append(lines, {kClosed, kFinalFailed});
  return lines;
}

// A level that stops at a subkey it may not delete.
const std::vector<std::string> kStopsHere = {kClosed, kFinalFailed};

const CraftedCase kCases[] = {
    {"LoneNulNameDeepInTheTree",
     [] {
       Keys({Under(u"a"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")});
     },
     Joined({Entered(), {kFirstDeleted}, Entered(), Entered(), kStopsHere, kStopsHere, kStopsHere}),
     {Under(u"m"), Under(u"m\\n"), Under(u"m\\n\\" + kNul), Under(u"m\\n\\x"), Under(u"z")}},
    // Read as a string it is empty: the path would name the target itself.
    {"NameStartingWithNul",
     [] {
       Keys({Under(kNul + u"x\\inner"), Under(u"b")});
     },
     StopsAtTarget(0),
     {Under(kNul + u"x"), Under(kNul + u"x\\inner"), Under(u"b")}},
    // Read as a string it is "ab", a key nobody listed.
    {"NameWithNulInside",
     [] { Keys({Under(u"ab" + kNul + u"c\\inner")}); },
     StopsAtTarget(0),
     {Under(u"ab" + kNul + u"c"), Under(u"ab" + kNul + u"c\\inner")}},
    {"EmptyName",
     [] {
       Keys({Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u""));
     },
     StopsAtTarget(0),
     {Under(u""), Under(u"z")}},
    // As a path it would name x's subkey y instead.
    {"NameHoldingASeparator",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       ASSERT_TRUE(standin::CreateRawKey(HKEY_CURRENT_USER, kTarget, u"x\\y"));
     },
     StopsAtTarget(1),
     {Under(u"x\\y"), Under(u"z")}},
    {"LinkWhoseOwnSecurityRefusesTheCheck",
     [] {
       Keys({Under(u"a"), Under(u"z")});
       Link(Under(u"link"), kOutside);
       DenyCheck(Under(u"link"));
     },
     StopsAtTarget(1),
     {Under(u"link"), Under(u"z")}},
    {"TargetLinkWhoseOwnSecurityRefusesTheCheck",
     [] {
       Link(kTarget, kOutside);
       DenyCheck(kTarget);
     },
     {},
     {}},
    // Refused as a link and not found through it: it leads nowhere.
    {"DanglingLinkThatRefusesTheCheck",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), u"Software\\Nowhere");
       DenyCheck(Under(u"m"));
     },
     StopsAtTarget(1),
     {Under(u"m")}},
    {"LinkValueOfAnotherType",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutside + u"\\x", REG_SZ);
     },
     StopsAtTarget(1),
     {Under(u"m")}},
    // The value's name is reserved for links: the key cannot be told from one.
    {"OrdinaryKeyCarryingALinkValueName",
     [] {
       Keys({Under(u"a"), Under(u"v\\inner")});
       ASSERT_TRUE(standin::SetValue(HKEY_CURRENT_USER, Under(u"v"), u"SymbolicLinkValue", REG_SZ));
     },
     StopsAtTarget(1),
     {Under(u"v"), Under(u"v\\inner")}},
    // Both opens refused: an ordinary unreadable key, with its usual lines.
    {"OrdinaryKeyThatRefusesTheCheck",
     [] {
       Keys({Under(u"a"), Under(u"b\\c")});
       DenyCheck(Under(u"b"));
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
             kStopsHere}),
     {Under(u"b"), Under(u"b\\c")}},
    // What the check cannot see: link and target both refuse it, so the
    // platform's delete reaches the target, which only its subkeys save.
    {"LinkAndItsTargetBothRefusingTheCheck",
     [] {
       Keys({Under(u"a")});
       Link(Under(u"m"), kOutside);
       DenyCheck(Under(u"m"));
       DenyCheck(kOutside);
     },
     Joined({Entered(),
             {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)},
             kStopsHere}),
     {Under(u"m")}},
};

class CraftedTreeTest : public WalkTest, public ::testing::WithParamInterface<CraftedCase> {};

// The names a call may use: the target and every listed name that a
// null-terminated path carries whole.
std::set<std::u16string> Nameable() {
  std::set<std::u16string> named = {kTarget};
  for (const auto& call : standin::Trace()) {
    if (call.op == Op::EnumKey && call.status == ERROR_SUCCESS && support::UsableName(call.name)) {
      named.insert(support::Join(call.path, call.name));
    }
  }
  return named;
}

TEST_P(CraftedTreeTest, EndsTruthfullyWithoutReachingPastWhatWasListed) {
  const CraftedCase& test = GetParam();
  Build({kOutside + u"\\x", kOutside + u"\\y\\z"});
  ASSERT_NO_FATAL_FAILURE(test.build());
  const auto outside = standin::ListTree(HKEY_CURRENT_USER, kOutside);

  const auto run = Walk();
  EXPECT_EQ(run.lines, test.lines);
  // Each tree keeps a key the walk may not touch, so the target remains.
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  EXPECT_EQ(Left(), test.left);
  EXPECT_EQ(standin::ListTree(HKEY_CURRENT_USER, kOutside), outside);
  ExpectSentinelsIntact();
  const auto named = Nameable();
  for (const auto& call : standin::Trace()) {
    EXPECT_EQ(named.count(call.path), 1U) << standin::OpName(call.op) << " on a key nobody listed: " << Utf8(call.path);
  }
}

INSTANTIATE_TEST_SUITE_P(Trees, CraftedTreeTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CraftedCase>& row) { return std::string(row.param.name); });

// The query of the link value fails on an ordinary key: it cannot be told
// from a link, so it is left, and the run says so.
TEST_F(WalkTest, LinkCheckWhoseQueryFailsLeavesTheKey) {
  Build({kTarget});
  standin::AddFault(Fault{Op::QueryValue, std::nullopt, 0, false, ERROR_ACCESS_DENIED});
  const auto run = Walk();
  EXPECT_TRUE(run.lines.empty());
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
}

// Another process removes the key once the check has opened it: the query
// then says the key is gone, which is no sign of a link.
TEST_F(WalkTest, KeyRemovedDuringItsLinkCheckCountsAsGone) {
  Build({Under(u"a")});
  standin::SetAfterHook([](const standin::Call& call) {
    if (call.op == Op::OpenKey && call.options == REG_OPTION_OPEN_LINK && call.path == kTarget) {
      standin::RemoveTree(HKEY_CURRENT_USER, kTarget);
    }
  });
  const auto run = Walk();
  EXPECT_EQ(run.lines, (std::vector<std::string>{FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound}));
  EXPECT_EQ(run.result, TRUE);
  ExpectSentinelsIntact();
}

}  // namespace
}  // namespace walktest
