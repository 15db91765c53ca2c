// RegDelnode's own checks of the path it is given, and whole runs.
#include <string>
#include <vector>

#include "tests/native/walk_fixture.h"
#include "tests/support/buffers.h"
#include "tests/support/console.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_tree.h"

namespace walktest {
namespace {

using support::Entry;

class RegDelnodeTest : public WalkTest {};

TEST_F(RegDelnodeTest, PathsThatNameNoKeyBelowTheRootAreRefusedWithoutACall) {
  // A walk started at the root by mistake would delete this key, so its survival is checked at the
  // end.
  Build({u"Software\\Other"});
  struct Case {
    const char* what;
    const WCHAR* path;
  };
  for (const Case& c : {Case{"null", nullptr}, Case{"empty", u""}, Case{"separators only", u"\\\\"}}) {
    const auto run = Run(Entry::RegDelnode, c.path);
    EXPECT_EQ(run.result, FALSE) << c.what;
    EXPECT_TRUE(run.trace.empty()) << c.what;
    EXPECT_TRUE(run.lines.empty()) << c.what;
  }
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"Software\\Other"));
}

TEST_F(RegDelnodeTest, PathThatDoesNotFitIsRefusedWithoutACall) {
  const std::u16string tooLong(support::kPathCch, u'k');  // no room for its terminator
  const auto run = Run(Entry::RegDelnode, tooLong.c_str());
  EXPECT_EQ(run.result, FALSE);
  EXPECT_TRUE(run.trace.empty());
  EXPECT_TRUE(run.lines.empty());
}

TEST_F(RegDelnodeTest, LongestPathThatFitsIsWalked) {
  // 519 characters: two components of 255 and one of 7.
  const std::u16string path = std::u16string(255, u'p') + u"\\" + std::u16string(255, u'q') + u"\\" + u"leafkey";
  ASSERT_EQ(path.size(), support::kPathCch - 1);
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path));
  const auto run = Run(Entry::RegDelnode, path.c_str());
  EXPECT_EQ(run.result, TRUE);
  EXPECT_EQ(run.lines, (std::vector<std::string>{kFirstDeleted}));
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, path));
  // The first 511 characters, 255 + 1 + 255, name the parent, which must outlive its deleted leaf.
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, path.substr(0, 511)));
}

TEST_F(RegDelnodeTest, WholeRunLeavesNoHandleAndTouchesNothingBeside) {
  // Keys with subkeys refuse deletion, so b must go before a, and both a and c before the target.
  Build({kTarget + u"\\a\\b", kTarget + u"\\c"});
  const auto run = Run(Entry::RegDelnode, kTarget.c_str());
  EXPECT_EQ(run.result, TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  EXPECT_EQ(standin::OpenHandleCount(), 0U);
  ExpectSentinelsIntact();
}

}  // namespace
}  // namespace walktest
