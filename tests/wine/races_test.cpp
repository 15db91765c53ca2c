// Wine only: another process changes the tree while regdel runs, as the
// stand-in suites make such changes with hooks on its calls. A link's value
// set and deleted in turn throughout each run, and a key replaced while the
// walk is inside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/walk_cases.h"
#include "tests/wine/fixture.h"
#include "tests/wine/registry.h"
#include "tests/wine/run_regdel.h"

namespace winetest {
namespace {

using RaceTest = RegdelTest;

// The shared link case of that name.
support::WalkCase LinkCase(const std::string& name) {
  for (support::WalkCase& test : support::LinkCases()) {
    if (test.name == name) {
      return test;
    }
  }
  ADD_FAILURE() << "no link case " << name;
  return {};
}

// The walk may find the link with its value or without. Either way the link
// is deleted itself or left, and nothing behind it is touched: neither a
// leaf that grants DELETE, nor a tree, where the link refuses DELETE and
// the walk opens it instead.
TEST_F(RaceTest, NothingBehindTheLinkIsTouched) {
  constexpr int kRuns = 30;
  const support::WalkCase cases[] = {LinkCase("LinkToALeafOutside"), LinkCase("LinkThatRefusesDelete")};
  const Toggle toggles[] = {{Wide(support::Under(u"m")), support::OutsideLeaf<std::wstring>()},
                            {Wide(support::Under(u"m")), support::OutsideTree<std::wstring>()}};
  for (int run = 0; run < kRuns && !HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + (run % 2 == 0 ? ", a link to a leaf" : ", a link that refuses DELETE"));
    if (run > 0) {
      RemoveAll();
    }
    Check(cases[run % 2], L"", &toggles[run % 2]);
  }
}

// Another process deletes a level's key with its whole tree, and creates it
// again with one subkey, while the walk is inside it: the target itself, or
// a key below it with siblings before and after it. The key's thousands of
// subkeys keep the walk inside; the other process holds the walk while it
// works, and fails the run where it did not find the walk inside with most
// of them left. The case exists for what the walk's handle then names, a
// key that is deleted: Wine answers a listing through it with
// ERROR_KEY_DELETED but an NtDeleteKey through it with success, though the
// new key stands at the path, so a last delete made through that handle
// would report the key deleted while its replacement stays. Whatever the
// walk does, its result must tell whether the target is gone, and nothing
// outside the target may change.
TEST_F(RaceTest, KeyReplacedWhileTheWalkIsInside) {
  constexpr int kRuns = 3;
  constexpr int kSubkeys = 3000;
  const std::wstring replaced[] = {kTarget, support::Under(std::wstring(L"m"))};
  for (int run = 0; run < 2 * kRuns && !HasFailure(); ++run) {
    const std::wstring& key = replaced[run % 2];
    SCOPED_TRACE("run " + std::to_string(run) + ", replacing " + Printable(key));
    if (run > 0) {
      RemoveAll();
    }
    ASSERT_NO_FATAL_FAILURE(BuildTree(support::AroundTheTarget(support::TreePlan())));
    // Taken before the target is built, which touches nothing outside it:
    // the reading of thousands of keys costs more than the run.
    const std::vector<std::string> outsideBefore = Outside();
    if (key != kTarget) {
      ASSERT_NO_FATAL_FAILURE(BuildTree(support::TreePlan().Keys({support::Under(u"a"), support::Under(u"z")})));
    }
    for (int i = 0; i < kSubkeys; ++i) {
      ASSERT_NO_FATAL_FAILURE(CreateKey(key + L"\\s" + std::to_wstring(i)));
    }

    std::optional<HelperProcess> replacer;
    const Output output =
        RunRegdel(L"", [&](DWORD walk) { replacer.emplace(HelperMode::kReplaceKey, key, std::to_wstring(walk)); });
    std::string report;
    EXPECT_TRUE(replacer && replacer->Stop(report)) << "the replacing process: " << report;
    std::printf("the replacing process: %s\n", report.c_str());

    EXPECT_FALSE(output.runaway) << "the program printed without end and was stopped";
    EXPECT_EQ(output.exitCode, 0u);
    EXPECT_TRUE(output.badEnds.empty()) << "lines without CR LF, the first: " << output.badEnds.front();
    std::string printed;
    for (const std::string& line : output.lines) {
      printed += "\n  " + line;
    }
    const std::vector<std::string> entered = support::Entered();
    EXPECT_TRUE(output.lines.size() > entered.size() &&
                std::equal(entered.begin(), entered.end(), output.lines.begin()))
        << "the walk did not enter the target; it printed" << printed;
    const bool gone = !ReadTree(kTarget);
    EXPECT_EQ(output.lines.empty() ? std::string() : output.lines.back(), support::ResultLine(gone ? 1 : 0))
        << "the result line does not tell whether the target is gone; the walk printed" << printed;
    const std::vector<std::string> none;
    EXPECT_EQ(Changes(outsideBefore, Outside()), none) << "what is outside the target";
  }
}

}  // namespace
}  // namespace winetest
