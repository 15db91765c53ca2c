// RegDelnode's own checks of the path it is given, and one whole run.
#include <string>
#include <vector>

#include "regtree/regdelnode.h"
#include "tests/native/walk_fixture.h"
#include "tests/support/console.h"
#include "tests/support/standin_harness.h"
#include "tests/support/walker.h"

namespace walktest {
namespace {

using support::kFirstDeleted;
using support::kTarget;
using support::SplitLines;

class RegDelnodeTest : public WalkTest {};

TEST_F(RegDelnodeTest, PathsThatNameNoKeyBelowTheRootAreRefusedWithoutACall) {
  Build({u"Software\\Other"});
  struct Case {
    const char* what;
    const WCHAR* path;
  };
  for (const Case& c : {Case{"null", nullptr}, Case{"empty", u""}, Case{"separators only", u"\\\\"}}) {
    standin::ClearTrace();
    EXPECT_EQ(RegDelnode(HKEY_CURRENT_USER, c.path), FALSE) << c.what;
    EXPECT_TRUE(standin::Trace().empty()) << c.what;
    EXPECT_TRUE(standin::TakeCapture().empty()) << c.what;
  }
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, u"Software\\Other"));
}

TEST_F(RegDelnodeTest, PathThatDoesNotFitIsRefusedWithoutACall) {
  const std::u16string tooLong(support::kPathCch, u'k');  // no room for its terminator
  EXPECT_EQ(RegDelnode(HKEY_CURRENT_USER, tooLong.c_str()), FALSE);
  EXPECT_TRUE(standin::Trace().empty());
  EXPECT_TRUE(standin::TakeCapture().empty());
}

TEST_F(RegDelnodeTest, LongestPathThatFitsIsWalked) {
  // 519 characters: two components of 255 and one of 7.
  const std::u16string path = std::u16string(255, u'p') + u"\\" + std::u16string(255, u'q') + u"\\" + u"leafkey";
  ASSERT_EQ(path.size(), support::kPathCch - 1);
  ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path));
  EXPECT_EQ(RegDelnode(HKEY_CURRENT_USER, path.c_str()), TRUE);
  EXPECT_EQ(SplitLines(standin::TakeCapture()), (std::vector<std::string>{kFirstDeleted}));
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, path));
  EXPECT_TRUE(standin::KeyExists(HKEY_CURRENT_USER, path.substr(0, 511)));
}

TEST_F(RegDelnodeTest, WholeRunLeavesNoHandleAndTouchesNothingBeside) {
  Build({kTarget + u"\\a\\b", kTarget + u"\\c"});
  EXPECT_EQ(RegDelnode(HKEY_CURRENT_USER, kTarget.c_str()), TRUE);
  EXPECT_FALSE(standin::KeyExists(HKEY_CURRENT_USER, kTarget));
  EXPECT_EQ(standin::OpenHandleCount(), 0U);
  ExpectSentinelsIntact();
}

}  // namespace
}  // namespace walktest
