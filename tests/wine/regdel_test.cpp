// regdel.exe end to end on the platform's real registry: each case builds a
// tree under HKCU\Software\TestDir, with keys beside it that must survive,
// runs the program as a child process (while another process changes a
// link, in some), and checks its lines, result, exit code, and what is left
// inside and outside the target.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/walker.h"
#include "tests/wine/expected_run.h"
#include "tests/wine/registry.h"
#include "tests/wine/run_regdel.h"

namespace winetest {
namespace {

using support::Entered;
using support::FirstRefused;
using support::Joined;
using support::kClosed;
using support::kEnumFailed;
using support::kFinalFailed;
using support::kFinalOk;
using support::kFirstDeleted;
using support::kNotFound;
using support::kOpened;
using support::kTrying;
using support::OpenError;
using support::ResultLine;
using support::Under;

const std::wstring kSoftware = L"Software";
const std::wstring kTarget = support::TargetPath<std::wstring>();
// Beside the target, sharing a prefix with its name.
const std::vector<std::wstring> kSentinels = support::SentinelPaths<std::wstring>();
const std::wstring& kSentinel2 = kSentinels[0];
const std::wstring& kSentinelShort = kSentinels[1];
const std::wstring& kSentinelX = kSentinels[2];
// Where links lead.
const std::wstring kOutsideTree = support::OutsideTree<std::wstring>();
const std::wstring kOutsideLeaf = support::OutsideLeaf<std::wstring>();
const std::wstring kNowhere = support::Nowhere<std::wstring>();

void Keys(const std::vector<std::wstring>& rests) {
  for (const std::wstring& rest : rests) {
    ASSERT_NO_FATAL_FAILURE(CreateKey(Under(rest)));
  }
}

void RemoveAll() {
  for (const std::wstring& path :
       {kTarget, kSentinel2, kSentinelShort, kSentinelX, kOutsideTree, kOutsideLeaf, kNowhere}) {
    RemoveTree(path);
  }
}

void BuildSentinels() {
  SetString(kSentinel2, L"keep", L"TestDir2");
  CreateKey(kSentinelShort);
  SetDword(kSentinelX + L"\\a", L"keep", 42);
}

void BuildOutside() {
  SetString(kOutsideTree, L"keep", L"outside");
  SetDword(kOutsideTree + L"\\in", L"n", 1);
  CreateKey(kOutsideTree + L"\\in\\deeper");
  CreateKey(kOutsideTree + L"\\other");
  SetString(kOutsideLeaf, L"keep", L"leaf");
}

// Everything under HKCU\Software but the target and Wine's own key.
std::vector<std::string> Outside() {
  const auto within = [](const std::string& line, const std::string& key) {
    return line.compare(0, key.size(), key) == 0 &&
           (line.size() == key.size() || line[key.size()] == ' ' || line[key.size()] == '\\');
  };
  const std::string target = Utf8(kTarget);
  // Wine's own processes (the menu builder that a new prefix starts, say)
  // write their bookkeeping there whenever they run.
  const std::string wine = Utf8(kSoftware + L"\\Wine");
  std::vector<std::string> lines;
  for (std::string& line : TreeLines(ReadTree(kSoftware), kSoftware)) {
    if (!within(line, target) && !within(line, wine)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

// Named "d", so that siblings "c" and "e" are listed before and after it.
std::wstring Chain(int levels) { return support::Chain<std::wstring>(levels, "d"); }

struct Case {
  const char* name;
  void (*build)();
  int result;
  // Where the shape fixes them whatever the listed order: the lines before
  // the result line.
  std::optional<std::vector<std::string>> lines;
  std::vector<Refused> refusals;
  const wchar_t* arguments;
};

// A link under the target whose value another process sets and deletes in
// turn throughout the run.
struct Toggle {
  std::wstring link;
  std::wstring leadsTo;  // below HKEY_CURRENT_USER
};

class RegdelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RemoveAll();
    BuildSentinels();
    ASSERT_FALSE(HasFailure()) << "cannot prepare the registry";
  }

  void TearDown() override {
    RestoreSecurity();
    RemoveAll();
  }

  void RestoreSecurity() {
    while (!saved_.empty()) {
      Restore(saved_.back());
      saved_.pop_back();
    }
  }

  // Builds the case's tree, runs the program and checks everything it did.
  void Check(const Case& test, const Toggle* toggle = nullptr) {
    ASSERT_NO_FATAL_FAILURE(test.build());
    const std::optional<Key> before = ReadTree(kTarget);
    const std::vector<std::string> outsideBefore = Outside();
    for (const Refused& refused : test.refusals) {
      saved_.push_back(Refuse(refused.path, refused.refusal));
    }
    ASSERT_FALSE(HasFailure()) << "cannot build the tree";

    Output run;
    if (toggle != nullptr) {
      HelperProcess toggler(HelperMode::kToggleLink, toggle->link, NativePath(toggle->leadsTo));
      run = RunRegdel(test.arguments != nullptr ? test.arguments : L"");
      std::string report;
      EXPECT_TRUE(toggler.Stop(report)) << "the toggling process: " << report;
      std::printf("the toggling process: %s\n", report.c_str());
    } else {
      run = RunRegdel(test.arguments != nullptr ? test.arguments : L"");
    }
    RestoreSecurity();
    EXPECT_FALSE(run.runaway) << "the program printed without end and was stopped";

    const Expected expected = ExpectedRun(before, kTarget, test.refusals);
    EXPECT_EQ(expected.result, test.result) << "the case and the walk predicted on its tree disagree";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.lines, expected.lines);
    if (test.lines) {
      std::vector<std::string> lines = *test.lines;
      lines.push_back(ResultLine(test.result));
      EXPECT_EQ(run.lines, lines);
    }
    EXPECT_TRUE(run.badEnds.empty()) << "lines without CR LF, the first: " << run.badEnds.front();
    const std::optional<Key> after = ReadTree(kTarget);
    EXPECT_EQ(run.lines.empty() ? std::string() : run.lines.back(), ResultLine(after ? 0 : 1))
        << "the result line does not tell whether the target is gone";
    const std::vector<std::string> none;
    EXPECT_EQ(Changes(TreeLines(expected.left, kTarget), TreeLines(after, kTarget)), none)
        << "what is left of the target";
    EXPECT_EQ(Changes(outsideBefore, Outside()), none) << "what is outside the target";
  }

 private:
  std::vector<SavedSecurity> saved_;
};

class CaseTest : public RegdelTest, public ::testing::WithParamInterface<Case> {};

std::string CaseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

void PrintTo(const Case& test, std::ostream* out) { *out << test.name; }

// Tree shapes, all deletable.

void BuildNested() {
  // Names whose listed order is not the order of creation; mixed depths.
  for (const wchar_t* top : {L"Beta", L"alpha", L"_under", L"10", L"9", L"Gamma"}) {
    ASSERT_NO_FATAL_FAILURE(SetString(Under(top), L"name", top));
    for (const wchar_t* middle : {L"k", L"J", L"i2"}) {
      const std::wstring path = std::wstring(top) + L"\\" + middle;
      ASSERT_NO_FATAL_FAILURE(CreateKey(Under(path)));
      if (middle[0] != L'i') {
        ASSERT_NO_FATAL_FAILURE(SetDword(Under(path + L"\\x"), L"n", 1));
        ASSERT_NO_FATAL_FAILURE(CreateKey(Under(path + L"\\Y")));
      }
    }
  }
  ASSERT_NO_FATAL_FAILURE(CreateKey(Under(L"alpha\\k\\x\\deeper\\still\\more")));
}

void BuildLongNames() {
  const std::wstring a(255, L'a');
  const std::wstring b(255, L'B');
  ASSERT_NO_FATAL_FAILURE(SetString(Under(a), L"long", a));
  ASSERT_NO_FATAL_FAILURE(Keys({b + L"\\c", b + L"\\" + std::wstring(200, L'e'), L"c"}));
  // Wine's longest key name; still within the 260-character name buffer.
  ASSERT_NO_FATAL_FAILURE(Keys({std::wstring(256, L'z')}));
}

// 16 + 1 + 255 + 1 + 246 characters: with its terminator the path fills
// the 520-character buffer exactly.
void BuildFullBuffer() { Keys({std::wstring(255, L'n') + L"\\" + std::wstring(246, L'm'), L"o"}); }

void BuildOneCharacterOver() { Keys({L"a", std::wstring(255, L'n') + L"\\" + std::wstring(247, L'm'), L"o"}); }

void BuildNonAscii() {
  Keys({
      L"Z\u00fcrich",                                       // Zürich
      L"\u00c4",                                            // Ä
      L"\u00e4",                                            // ä, which the registry may take for Ä
      L"\u00e9",                                            // é
      L"e\u0301",                                           // e and a combining acute: not é
      L"\u0130stanbul",                                     // dotted capital I
      L"\u65e5\u672c\u8a9e\\\u5b50",                        // Japanese, with a subkey
      L"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac",  // Greek
      L"\U0001F600\\\U0001D11E",                            // outside the BMP: surrogate pairs
      L"\U00010400",                                        // Deseret capital long I
      L"\U00010428",                                        // and its small letter
  });
  SetString(Under(L"Z\u00fcrich"), L"\u00f6l", L"\U0001F600");
}

void BuildDeepestChain() { CreateKey(Chain(support::kDeepestChain)); }

void BuildChainOneLevelDeeper() {
  CreateKey(Chain(support::kDeepestChain + 1));
  Keys({L"c", L"e"});
}

void BuildSiblings() {
  for (int i = 0; i < 2000; ++i) {
    const std::wstring name = L"s" + std::to_wstring(i);
    ASSERT_NO_FATAL_FAILURE(i % 100 == 0 ? SetDword(Under(name), L"i", static_cast<DWORD>(i)) : CreateKey(Under(name)));
  }
}

using ShapeTest = CaseTest;
TEST_P(ShapeTest, DeletesAsTheWalkSays) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Trees, ShapeTest,
    ::testing::ValuesIn(std::vector<Case>{
        {"AbsentTarget",
         [] {},
         1,
         std::vector<std::string>{FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound},
         {},
         nullptr},
        {"LeafWithValues",
         [] {
           SetString(kTarget, L"", L"default");
           SetString(kTarget, L"Colour", L"blue");
           SetDword(kTarget, L"Size", 7);
         },
         1,
         std::vector<std::string>{kFirstDeleted},
         {},
         nullptr},
        {"TwoLeaves",
         [] {
           Keys({L"one"});
           SetString(Under(L"two"), L"Colour", L"blue");
         },
         1,
         Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}),
         {},
         nullptr},
        {"NestedTreeOfFiftyKeys", BuildNested, 1, std::nullopt, {}, nullptr},
        {"NamesOf255And256Characters", BuildLongNames, 1, std::nullopt, {}, nullptr},
        {"NameThatFillsThePathBuffer", BuildFullBuffer, 1, std::nullopt, {}, nullptr},
        {"NameOneCharacterTooLongForThePathBuffer", BuildOneCharacterOver, 0, std::nullopt, {}, nullptr},
        {"NonAsciiAndNonBmpNames", BuildNonAscii, 1, std::nullopt, {}, nullptr},
        {"DeepestChainThatFits", BuildDeepestChain, 1, std::nullopt, {}, nullptr},
        {"ChainOneLevelDeeper", BuildChainOneLevelDeeper, 0, std::nullopt, {}, nullptr},
        {"TwoThousandSiblings", BuildSiblings, 1, std::nullopt, {}, nullptr},
    }),
    CaseName);

// Keys whose security refuses the walk: DELETE, or KEY_READ, or the two
// only together. The platform lists subkeys in order of their names, so
// "a" comes first and "z" last.

void BuildAroundB() { Keys({L"a", L"b\\c", L"b\\d", L"z"}); }
void BuildLeafB() { Keys({L"a", L"b", L"z"}); }

// The lines of a level that is opened but not listed, a link that refuses
// DELETE say, and that is left.
std::vector<std::string> OpenedAndLeft() {
  return {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed, kClosed, kFinalFailed};
}

// A level with subkeys that cannot be opened to be listed: left whole.
std::vector<std::string> Unopened() {
  return {FirstRefused(ERROR_ACCESS_DENIED), kTrying, OpenError(ERROR_ACCESS_DENIED)};
}

// A target whose three subkeys have none of their own, deleted whole.
std::vector<std::string> ThreeLeavesDeleted() {
  return Joined({Entered(), {kFirstDeleted, kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}});
}

// BuildAroundB's tree with everything below the target deleted, "b" after
// its two subkeys; `last` is the target's final delete.
std::vector<std::string> AroundBDeleted(const std::string& last) {
  return Joined({Entered(),
                 {kFirstDeleted},
                 Entered(),
                 {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kClosed, last}});
}

std::vector<std::string> TargetOnly() { return {kFirstDeleted}; }

void BuildTargetOnly() { CreateKey(kTarget); }

using AccessTest = CaseTest;
TEST_P(AccessTest, DeletesAsTheWalkSays) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Refusals, AccessTest,
    ::testing::ValuesIn(std::vector<Case>{
        // Grants DELETE, not KEY_READ: a key without subkeys needs nothing
        // else; one with subkeys stays whole, and so does every level above.
        {"UnreadableKeyWithSubkeys",
         BuildAroundB,
         0,
         Joined({Entered(), {kFirstDeleted}, Unopened(), {kClosed, kFinalFailed}}),
         {{Under(L"b"), Refusal::kUnreadable}},
         nullptr},
        {"UnreadableLeaf", BuildLeafB, 1, ThreeLeavesDeleted(), {{Under(L"b"), Refusal::kUnreadable}}, nullptr},
        {"UnreadableTarget", BuildAroundB, 0, Unopened(), {{kTarget, Refusal::kUnreadable}}, nullptr},
        {"UnreadableTargetWithoutSubkeys",
         BuildTargetOnly,
         1,
         TargetOnly(),
         {{kTarget, Refusal::kUnreadable}},
         nullptr},
        // The refusal two levels down stops both levels above it.
        {"UnreadableKeyDeeperDown",
         [] {
           Keys({L"a\\x", L"a\\b\\c", L"a\\y", L"z"});
         },
         0,
         Joined({Entered(), Entered(), Unopened(), {kClosed, kFinalFailed, kClosed, kFinalFailed}}),
         {{Under(L"a\\b"), Refusal::kUnreadable}},
         nullptr},
        // "_" and "[" are listed before letters of either case: the leaf
        // that refuses its delete comes first and stops the level.
        {"UndeletableUnderscoreLeafBesideALetter",
         [] {
           Keys({L"a", L"_x"});
         },
         0,
         Joined({Entered(), OpenedAndLeft(), {kClosed, kFinalFailed}}),
         {{Under(L"_x"), Refusal::kUndeletable}},
         nullptr},
        {"UndeletableBracketLeafBesideACapital",
         [] {
           Keys({L"B", L"[x"});
         },
         0,
         Joined({Entered(), OpenedAndLeft(), {kClosed, kFinalFailed}}),
         {{Under(L"[x"), Refusal::kUndeletable}},
         nullptr},
        // Grants KEY_READ, not DELETE: emptied, and left.
        {"UndeletableLeaf",
         BuildLeafB,
         0,
         Joined({Entered(), {kFirstDeleted}, OpenedAndLeft(), {kClosed, kFinalFailed}}),
         {{Under(L"b"), Refusal::kUndeletable}},
         nullptr},
        {"UndeletableKeyWithSubkeys",
         BuildAroundB,
         0,
         Joined({Entered(),
                 {kFirstDeleted},
                 Entered(),
                 {kFirstDeleted, kFirstDeleted, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
         {{Under(L"b"), Refusal::kUndeletable}},
         nullptr},
        {"UndeletableTarget",
         BuildAroundB,
         0,
         AroundBDeleted(kFinalFailed),
         {{kTarget, Refusal::kUndeletable}},
         nullptr},
        {"UndeletableTargetWithoutSubkeys",
         BuildTargetOnly,
         0,
         OpenedAndLeft(),
         {{kTarget, Refusal::kUndeletable}},
         nullptr},
        // Grants DELETE alone and KEY_READ alone, and refuses an open that
        // asks for both: deleted as if it refused nothing.
        {"DeletableAloneLeaf", BuildLeafB, 1, ThreeLeavesDeleted(), {{Under(L"b"), Refusal::kDeletableAlone}}, nullptr},
        {"DeletableAloneKeyWithSubkeys",
         BuildAroundB,
         1,
         AroundBDeleted(kFinalOk),
         {{Under(L"b"), Refusal::kDeletableAlone}},
         nullptr},
        {"DeletableAloneTarget",
         BuildAroundB,
         1,
         AroundBDeleted(kFinalOk),
         {{kTarget, Refusal::kDeletableAlone}},
         nullptr},
        {"DeletableAloneTargetWithoutSubkeys",
         BuildTargetOnly,
         1,
         TargetOnly(),
         {{kTarget, Refusal::kDeletableAlone}},
         nullptr},
    }),
    CaseName);

// Registry links: each is deleted itself, as a key without subkeys, and
// nothing behind it is touched, however it is secured.

void BuildLinkOutside() {
  BuildOutside();
  Keys({L"a\\x", L"b", L"z"});
  CreateLink(Under(L"m"), NativePath(kOutsideTree));
}

void BuildLinkToLeaf() {
  BuildOutside();
  Keys({L"a", L"z"});
  CreateLink(Under(L"m"), NativePath(kOutsideLeaf));
}

void BuildTargetLink() {
  BuildOutside();
  CreateLink(kTarget, NativePath(kOutsideTree));
}

void BuildDanglingLink() {
  Keys({L"a", L"z"});
  CreateLink(Under(L"m"), NativePath(kNowhere));
}

void BuildLinkToTarget() {
  Keys({L"a\\b", L"a\\y"});
  CreateLink(Under(L"a\\loop"), NativePath(kTarget));
}

void BuildDeepLinkToSentinel() {
  Keys({L"a\\b\\c", L"a\\b\\t", L"z"});
  CreateLink(Under(L"a\\b\\s"), NativePath(kSentinel2));
}

// BuildLinkOutside's tree with its link "m" left: "a" and "b" go, "z" stays.
std::vector<std::string> LinkOutsideLeft() {
  return Joined({Entered(),
                 Entered(),
                 {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted},
                 OpenedAndLeft(),
                 {kClosed, kFinalFailed}});
}

const Refused kLinkUndeletable{Under(L"m"), Refusal::kUndeletable};

using LinkTest = CaseTest;
TEST_P(LinkTest, DeletesAsTheWalkSays) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Links, LinkTest,
    ::testing::ValuesIn(std::vector<Case>{
        {"LinkToATreeOutside", BuildLinkOutside, 1, std::nullopt, {}, nullptr},
        {"LinkToALeafOutside", BuildLinkToLeaf, 1, ThreeLeavesDeleted(), {}, nullptr},
        {"TargetIsALink", BuildTargetLink, 1, std::vector<std::string>{kFirstDeleted}, {}, nullptr},
        {"DanglingLink", BuildDanglingLink, 1, std::nullopt, {}, nullptr},
        {"LinkBackToTheTarget", BuildLinkToTarget, 1, std::nullopt, {}, nullptr},
        {"DeepLinkToAKeyBeside", BuildDeepLinkToSentinel, 1, std::nullopt, {}, nullptr},
        // A link that refuses the query of its value is deleted all the same.
        {"LinkThatRefusesReads", BuildLinkOutside, 1, std::nullopt, {{Under(L"m"), Refusal::kUnqueryable}}, nullptr},
        {"DanglingLinkThatRefusesReads",
         BuildDanglingLink,
         1,
         std::nullopt,
         {{Under(L"m"), Refusal::kUnqueryable}},
         nullptr},
        {"TargetLinkThatRefusesReads",
         BuildTargetLink,
         1,
         std::vector<std::string>{kFirstDeleted},
         {{kTarget, Refusal::kUnqueryable}},
         nullptr},
        // Neither the link nor the leaf behind it, which grants DELETE, can
        // be asked for values: only the link goes.
        {"LinkAndItsTargetRefuseReads",
         BuildLinkToLeaf,
         1,
         ThreeLeavesDeleted(),
         {{Under(L"m"), Refusal::kUnqueryable}, {kOutsideLeaf, Refusal::kUnqueryable}},
         nullptr},
        // Left, opened as a link and not listed: the tree behind it is not
        // entered.
        {"LinkThatRefusesDelete", BuildLinkOutside, 0, LinkOutsideLeft(), {kLinkUndeletable}, nullptr},
        {"TargetLinkThatRefusesDelete",
         BuildTargetLink,
         0,
         OpenedAndLeft(),
         {{kTarget, Refusal::kUndeletable}},
         nullptr},
    }),
    CaseName);

// Another process sets and deletes the value of a link under the target
// throughout each run, so the walk may find it with its value or without.
// Either way the link is deleted itself or left, and nothing behind it is
// touched: neither a leaf that grants DELETE, nor a tree, where the link
// refuses DELETE and the walk opens it instead.
using RaceTest = RegdelTest;

TEST_F(RaceTest, NothingBehindTheLinkIsTouched) {
  constexpr int kRuns = 30;
  const Case cases[] = {
      {"", BuildLinkToLeaf, 1, ThreeLeavesDeleted(), {}, nullptr},
      {"", BuildLinkOutside, 0, LinkOutsideLeft(), {kLinkUndeletable}, nullptr},
  };
  const Toggle toggles[] = {{Under(L"m"), kOutsideLeaf}, {Under(L"m"), kOutsideTree}};
  for (int run = 0; run < kRuns && !HasFailure(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run) + (run % 2 == 0 ? ", a link to a leaf" : ", a link that refuses DELETE"));
    if (run > 0) {
      RemoveAll();
      ASSERT_NO_FATAL_FAILURE(BuildSentinels());
    }
    Check(cases[run % 2], &toggles[run % 2]);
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
  const std::wstring replaced[] = {kTarget, Under(L"m")};
  for (int run = 0; run < 2 * kRuns && !HasFailure(); ++run) {
    const std::wstring& key = replaced[run % 2];
    SCOPED_TRACE("run " + std::to_string(run) + ", replacing " + Utf8(key));
    if (run > 0) {
      RemoveAll();
      ASSERT_NO_FATAL_FAILURE(BuildSentinels());
    }
    // Taken before the target is built, which touches nothing outside it:
    // the reading of thousands of keys costs more than the run.
    const std::vector<std::string> outsideBefore = Outside();
    if (key != kTarget) {
      ASSERT_NO_FATAL_FAILURE(Keys({L"a", L"z"}));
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
    const std::vector<std::string> entered = Entered();
    EXPECT_TRUE(output.lines.size() > entered.size() &&
                std::equal(entered.begin(), entered.end(), output.lines.begin()))
        << "the walk did not enter the target; it printed" << printed;
    const bool gone = !ReadTree(kTarget);
    EXPECT_EQ(output.lines.empty() ? std::string() : output.lines.back(), ResultLine(gone ? 1 : 0))
        << "the result line does not tell whether the target is gone; the walk printed" << printed;
    const std::vector<std::string> none;
    EXPECT_EQ(Changes(outsideBefore, Outside()), none) << "what is outside the target";
  }
}

// Trees that only the platform's lower layers make: names holding NUL
// units, which a null-terminated path cannot carry, and links whose value is
// not of the link type. The walk stops at each NUL name without naming any
// other key, and deletes each link itself. An ordinary key that carries a
// value of the link's name is not listed, which leaves it where it has
// subkeys.

const std::wstring kNul(1, L'\0');

void BuildLoneNulDeepDown() {
  // Listed first at its level: what follows it there and at every level
  // above stays; what is listed before it at the levels above goes.
  Keys({L"a\\b", L"m\\a\\x", L"m\\k\\x", L"m\\k\\y", L"m\\z", L"z"});
  CreateNamed(Under(L"m\\k"), {kNul, L"below"});
}

void BuildNameStartingWithNul() {
  Keys({L"a", L"m\\b", L"z"});
  CreateNamed(Under(L"m"), {kNul + L"x", L"below"});
}

void BuildNameWithNulInside() {
  // Listed between "aa" and "ac"; its cut name "ab" names no key.
  Keys({L"m\\aa\\deeper", L"m\\ac", L"z"});
  CreateNamed(Under(L"m"), {L"ab" + kNul + L"c"});
}

void BuildLinkOfTypeString() {
  BuildOutside();
  Keys({L"a\\x", L"z"});
  CreateLinkOfType(Under(L"m"), NativePath(kOutsideTree), REG_SZ);
}

void BuildTargetLinkOfTypeBinary() {
  BuildOutside();
  CreateLinkOfType(kTarget, NativePath(kOutsideTree), REG_BINARY);
}

void BuildKeysWithLinkValue() {
  Keys({L"a", L"m\\below", L"z"});
  SetDword(Under(L"l"), L"SymbolicLinkValue", 1);
  SetString(Under(L"m"), L"SymbolicLinkValue", NativePath(kOutsideTree));
}

using CraftedTest = CaseTest;
TEST_P(CraftedTest, DeletesAsTheWalkSays) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Crafted, CraftedTest,
    ::testing::ValuesIn(std::vector<Case>{
        {"LoneNulNameDeepDown", BuildLoneNulDeepDown, 0, std::nullopt, {}, nullptr},
        {"NameStartingWithNul", BuildNameStartingWithNul, 0, std::nullopt, {}, nullptr},
        {"NameWithNulInside", BuildNameWithNulInside, 0, std::nullopt, {}, nullptr},
        {"LinkOfTypeString", BuildLinkOfTypeString, 1, std::nullopt, {}, nullptr},
        {"TargetLinkOfTypeBinary",
         BuildTargetLinkOfTypeBinary,
         1,
         std::vector<std::string>{kFirstDeleted},
         {},
         nullptr},
        // "a" and the leaf "l" go; "m", with a subkey, is opened and left.
        {"OrdinaryKeysWithALinkValue",
         BuildKeysWithLinkValue,
         0,
         Joined({Entered(), {kFirstDeleted, kFirstDeleted}, OpenedAndLeft(), {kClosed, kFinalFailed}}),
         {},
         nullptr},
    }),
    CaseName);

// The command line is ignored, whatever it names.

void BuildSmall() { Keys({L"a\\b", L"c"}); }

using ArgumentsTest = CaseTest;
TEST_P(ArgumentsTest, AreIgnored) { Check(GetParam()); }

INSTANTIATE_TEST_SUITE_P(CommandLines, ArgumentsTest,
                         ::testing::ValuesIn(std::vector<Case>{
                             {"Help", BuildSmall, 1, std::nullopt, {}, L"--help"},
                             {"Words", BuildSmall, 1, std::nullopt, {}, L"a b c"},
                             {"KeyBeside", BuildSmall, 1, std::nullopt, {}, L"Software\\TestDir2 /f"},
                             {"RootAndHive", BuildSmall, 1, std::nullopt, {}, L"HKCU\\Software /s"},
                             {"QuotedEmpty", BuildSmall, 1, std::nullopt, {}, L"\"\""},
                         }),
                         CaseName);

using RepeatTest = RegdelTest;

TEST_F(RepeatTest, SecondRunFindsNothing) {
  const Case first{"", BuildSmall, 1, std::nullopt, {}, nullptr};
  Check(first);
  const Case second{"", [] {},  1, std::vector<std::string>{FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound},
                    {}, nullptr};
  Check(second);
}

}  // namespace
}  // namespace winetest
