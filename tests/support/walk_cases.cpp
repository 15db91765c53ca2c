// The walk's cases that both registries build. Lines are Wine's, as
// measured; subkeys are listed as if their names were lower-cased.
#include "tests/support/walk_cases.h"

#include <string>

#include "tests/support/paths.h"
#include "tests/support/walker.h"

namespace support {
namespace {

const std::u16string kTarget = TargetPath<std::u16string>();
const std::u16string kNul(1, u'\0');
const std::u16string kOutsideTreePath = OutsideTree<std::u16string>();
const std::u16string kOutsideLeafPath = OutsideLeaf<std::u16string>();
const std::u16string kNowherePath = Nowhere<std::u16string>();

std::u16string Units(std::size_t count, char16_t unit) { return std::u16string(count, unit); }

// The paths of `rests` below the target.
Paths UnderAll(std::initializer_list<std::u16string> rests) {
  Paths paths;
  for (const auto& rest : rests) {
    paths.push_back(Under(rest));
  }
  return paths;
}

// A plan of the keys at `rests` below the target.
TreePlan KeysUnder(std::initializer_list<std::u16string> rests) { return TreePlan().Keys(UnderAll(rests)); }

// Three subkeys without subkeys of their own, deleted whole with the target.
Lines ThreeLeavesDeleted() { return TargetOfLeaves(3); }

// a, b with two subkeys, z.
TreePlan AroundB() { return KeysUnder({u"a", u"b\\c", u"b\\d", u"z"}); }
TreePlan LeafB() { return KeysUnder({u"a", u"b", u"z"}); }

// AroundB's tree with everything below the target deleted, "b" after its
// two subkeys; `last` is the target's final delete.
Lines AroundBDeleted(const std::string& last) {
  return Joined({Entered(),
                 {kFirstDeleted},
                 Entered(),
                 {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kClosed, last}});
}

// A chain of keys named "d" below the target, so that siblings "c" and "e"
// are listed before and after it.
std::u16string ChainOfD(int levels) { return Chain<std::u16string>(levels, "d"); }

// Every key of ChainOfD(levels), top first.
Paths ChainKeys(int levels) {
  Paths paths;
  for (int level = 1; level <= levels; ++level) {
    paths.push_back(ChainOfD(level));
  }
  return paths;
}

// A top key of the nested tree: a value, and below it "i2", and "J" and
// "k" each with "x" (a value) and "Y".
TreePlan NestedTop(const std::u16string& top) {
  TreePlan plan;
  plan.values.push_back(StringValue(Under(top), u"name", top));
  for (const std::u16string middle : {u"k", u"J", u"i2"}) {
    const std::u16string path = Join(top, middle);
    plan.keys.push_back(Under(path));
    if (middle != u"i2") {
      plan.values.push_back(DwordValue(Under(Join(path, std::u16string(u"x"))), u"n", 1));
      plan.keys.push_back(Under(Join(path, std::u16string(u"Y"))));
    }
  }
  return plan;
}

// A nested top's lines: "i2", then "J" and "k" with their two leaves.
Lines NestedTopLines() {
  const Lines twoLeaves = Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}});
  return Joined({Entered(), {kFirstDeleted}, twoLeaves, twoLeaves, {kClosed, kFinalOk}});
}

// "alpha", whose k\x holds deeper\still\more.
Lines NestedAlphaLines() {
  const Lines twoLeaves = Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}});
  return Joined({Entered(),
                 {kFirstDeleted},  // i2
                 twoLeaves,        // J
                 Entered(),        // k
                 Entered(),        // x
                 Entered(),        // deeper
                 Entered(),        // still
                 {kFirstDeleted},  // more
                 {kClosed, kFinalOk, kClosed, kFinalOk, kClosed, kFinalOk},
                 {kFirstDeleted},  // Y
                 {kClosed, kFinalOk},
                 {kClosed, kFinalOk}});
}

// 16 + 1 + 255 + 1 + 246 characters: with its terminator the path fills
// the 520-character buffer exactly.
const std::u16string kFillsTheBuffer = Under(Units(255, u'n') + u"\\" + Units(246, u'm'));
static_assert(sizeof kTargetText - 1 + 1 + 255 + 1 + 246 + 1 == kPathCch);
// That key and "o" beside its parent, all deleted.
TreePlan FillsTheBuffer() { return TreePlan().Keys({kFillsTheBuffer, Under(u"o")}); }
Lines FillsTheBufferDeleted() {
  return Joined({Entered(), Entered(), {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kClosed, kFinalOk}});
}

}  // namespace

Lines TargetAfterLeaves(int leaves, const std::string& last) {
  Lines lines = Entered();
  for (int i = 0; i < leaves; ++i) {
    lines.push_back(kFirstDeleted);
  }
  Append(lines, {kClosed, last});
  return lines;
}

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

std::vector<WalkCase> ShapeCases() {
  TreePlan nested;
  // Names whose listed order is not the order of creation; mixed depths.
  for (const std::u16string top : {u"Beta", u"alpha", u"_under", u"10", u"9", u"Gamma"}) {
    nested = nested.With(NestedTop(top));
  }
  nested.keys.push_back(Under(u"alpha\\k\\x\\deeper\\still\\more"));
  const Lines top = NestedTopLines();

  Paths chainLeft = ChainKeys(kDeepestChain + 1);
  chainLeft.push_back(Under(u"e"));
  Lines chainOver = Joined({Entered(), {kFirstDeleted}});  // TestDir, c
  for (int level = 1; level <= kDeepestChain; ++level) {
    Append(chainOver, Entered());  // the deepest lists its child but has no room for its name
  }
  for (int level = 0; level <= kDeepestChain; ++level) {
    Append(chainOver, StopsHere());
  }

  TreePlan siblings;
  for (int i = 0; i < 2000; ++i) {
    const std::u16string name = Under(u"s" + Literal<std::u16string>(std::to_string(i).c_str()));
    if (i % 100 == 0) {
      siblings.values.push_back(DwordValue(name, u"i", static_cast<DWORD>(i)));
    } else {
      siblings.keys.push_back(name);
    }
  }

  return {
      {"AbsentTargetCountsAsDeleted", {}, {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound}, Gone()},
      {"LeafWithValuesIsDeletedAtTheFirstAttempt",
       TreePlan().Values({StringValue(kTarget, u"", u"default"), StringValue(kTarget, u"Colour", u"blue"),
                          DwordValue(kTarget, u"Size", 7)}),
       {kFirstDeleted},
       Gone()},
      {"TwoLeaves", KeysUnder({u"one"}).Values({StringValue(Under(u"two"), u"Colour", u"blue")}),
       Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), Gone()},
      // The README's sample tree, which the release's self-test builds too.
      {"SampleTree", KeysUnder({u"one", u"two\\three"}).Values({StringValue(Under(u"two"), u"Colour", u"blue")}),
       Joined({Entered(), {kFirstDeleted}, Entered(), {kFirstDeleted, kClosed, kFinalOk, kClosed, kFinalOk}}), Gone()},
      // Values on the target, on a key with subkeys and on leaves, two deep:
      // none of them keeps a key.
      {"ValuesAtEveryLevel",
       KeysUnder({u"a\\b", u"a\\c", u"d"})
           .Values({StringValue(kTarget, u"Name", u"top"), DwordValue(Under(u"a"), u"Count", 2),
                    StringValue(Under(u"a\\b"), u"Colour", u"red"), DwordValue(Under(u"a\\c"), u"Size", 7),
                    StringValue(Under(u"d"), u"Shape", u"round")}),
       Joined(
           {Entered(), Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kClosed, kFinalOk}}),
       Gone()},
      // Listed case-insensitively: a (x, y (z)), B.
      {"NestedTreeOfMixedDepthGoesDepthFirst", KeysUnder({u"a\\x", u"a\\y\\z", u"B"}),
       Joined({Entered(),              // TestDir
               Entered(),              // a
               {kFirstDeleted},        // x
               Entered(),              // y
               {kFirstDeleted},        // z
               {kClosed, kFinalOk},    // y
               {kClosed, kFinalOk},    // a
               {kFirstDeleted},        // B
               {kClosed, kFinalOk}}),  // TestDir
       Gone()},
      // Listed as if lower-cased: 10, 9, _under, alpha, Beta, Gamma.
      {"NestedTreeOfFiftyKeys", nested,
       Joined({Entered(), top, top, top, NestedAlphaLines(), top, top, {kClosed, kFinalOk}}), Gone()},
      {"NamesOf255Characters", KeysUnder({Units(255, u'A'), Units(255, u'b')}),
       Joined({Entered(), {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}), Gone()},
      // Wine's longest key name; still within the 260-character name buffer.
      {"NameOf256Units", KeysUnder({u"a", Units(256, u'n'), u"z"}), ThreeLeavesDeleted(), Gone()},
      {"NamesOf255And256Characters",
       KeysUnder({Units(255, u'B') + u"\\c", Units(255, u'B') + u"\\" + Units(200, u'e'), u"c", Units(256, u'z')})
           .Values({StringValue(Under(Units(255, u'a')), u"long", Units(255, u'a'))}),
       Joined({Entered(),
               {kFirstDeleted},  // a...
               Entered(),        // B...
               {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk},
               {kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}),  // c, z..., TestDir
       Gone()},
      {"NameThatFillsThePathBuffer", FillsTheBuffer(), FillsTheBufferDeleted(), Gone()},
      {"PathWithNoRoomForItsSeparatorStopsAtThatLevel", TreePlan().Keys({kFillsTheBuffer + u"\\x"}),
       Joined({Entered(),
               Entered(),
               Entered(),  // the 519-character level
               {kClosed, kFinalFailed, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
       Stays({Under(Units(255, u'n')), kFillsTheBuffer, kFillsTheBuffer + u"\\x"})},
      {"NameOneCharacterTooLongForThePathBuffer", KeysUnder({u"a", Units(255, u'n') + u"\\" + Units(247, u'm'), u"o"}),
       Joined({Entered(), {kFirstDeleted}, Entered(), StopsHere(), StopsHere()}),
       Stays({Under(Units(255, u'n')), Under(Units(255, u'n') + u"\\" + Units(247, u'm')), Under(u"o")})},
      // Listed as Wine lists them: e and a combining acute, Zürich, Ä (which
      // ä names too), é, İstanbul, the Greek, the Japanese with its subkey,
      // the two Deseret letters (two keys: non-BMP letters fold to
      // nothing), the emoji with its subkey.
      {"NonAsciiAndNonBmpNames",
       KeysUnder({u"\u00c4", u"\u00e4", u"\u00e9", u"e\u0301", u"\u0130stanbul", u"\u65e5\u672c\u8a9e\\\u5b50",
                  u"\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03ac", u"\U0001F600\\\U0001D11E", u"\U00010400",
                  u"\U00010428"})
           .Values({StringValue(Under(u"Z\u00fcrich"), u"\u00f6l", u"\U0001F600")}),
       Joined({Entered(),
               {kFirstDeleted, kFirstDeleted, kFirstDeleted, kFirstDeleted, kFirstDeleted, kFirstDeleted},
               Entered(),
               {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kFirstDeleted},
               Entered(),
               {kFirstDeleted, kClosed, kFinalOk, kClosed, kFinalOk}}),
       Gone()},
      {"DeepestChainThatFitsIsDeletedWhole", TreePlan().Keys({ChainOfD(kDeepestChain)}), ChainLines(kDeepestChain),
       Gone()},
      {"ChainOneLevelDeeperStopsWithoutACutPath",
       TreePlan().Keys({ChainOfD(kDeepestChain + 1), Under(u"c"), Under(u"e")}), chainOver, Stays(chainLeft)},
      {"TwoThousandSiblings", siblings, TargetOfLeaves(2000), Gone()},
  };
}

std::vector<WalkCase> RefusalCases() {
  const TreePlan targetOnly = TreePlan().Keys({kTarget});
  const Paths aroundBLeft = UnderAll({u"b", u"b\\c", u"b\\d", u"z"});
  return {
      // Grants DELETE, not KEY_READ: a key without subkeys needs nothing
      // else; one with subkeys stays whole, and so does every level above.
      {"UnreadableKeyWithSubkeys", AroundB().RefuseReads({Under(u"b")}),
       Joined({Entered(), {kFirstDeleted}, Unopened(), StopsHere()}), Stays(aroundBLeft)},
      // The delete's open succeeds, the delete of a key with subkeys does
      // not, and the open to list it is refused.
      {"OrdinaryKeyThatRefusesReads", KeysUnder({u"a", u"b\\c"}).RefuseReads({Under(u"b")}),
       Joined({Entered(), {kFirstDeleted}, Unopened(), StopsHere()}), Stays(UnderAll({u"b", u"b\\c"}))},
      {"UnreadableLeaf", LeafB().RefuseReads({Under(u"b")}), ThreeLeavesDeleted(), Gone()},
      {"UnreadableTarget", AroundB().RefuseReads({kTarget}), Unopened(),
       Stays(UnderAll({u"a", u"b", u"b\\c", u"b\\d", u"z"}))},
      {"UnreadableTargetWithoutSubkeys", targetOnly.RefuseReads({kTarget}), {kFirstDeleted}, Gone()},
      // The refusal two levels down stops both levels above it.
      {"UnreadableKeyDeeperDown", KeysUnder({u"a\\x", u"a\\b\\c", u"a\\y", u"z"}).RefuseReads({Under(u"a\\b")}),
       Joined({Entered(), Entered(), Unopened(), StopsHere(), StopsHere()}),
       Stays(UnderAll({u"a", u"a\\b", u"a\\b\\c", u"a\\x", u"a\\y", u"z"}))},
      // Grants KEY_READ, not DELETE: emptied, and left.
      {"UndeletableLeaf", LeafB().RefuseDelete({Under(u"b")}),
       Joined({Entered(), {kFirstDeleted}, OpenedAndLeft(), StopsHere()}), Stays(UnderAll({u"b", u"z"}))},
      {"UndeletableKeyWithSubkeys", AroundB().RefuseDelete({Under(u"b")}),
       Joined({Entered(),
               {kFirstDeleted},
               Entered(),
               {kFirstDeleted, kFirstDeleted, kClosed, kFinalFailed, kClosed, kFinalFailed}}),
       Stays(UnderAll({u"b", u"z"}))},
      {"UndeletableTarget", AroundB().RefuseDelete({kTarget}), AroundBDeleted(kFinalFailed), Stays({})},
      {"UndeletableTargetWithoutSubkeys", targetOnly.RefuseDelete({kTarget}), OpenedAndLeft(), Stays({})},
      // Listed first only where names are listed as if lower-cased: "_x"
      // stops the target before "a", and "[x" before "B".
      {"UndeletableUnderscoreNameListedBeforeLetters", KeysUnder({u"_x", u"a"}).RefuseDelete({Under(u"_x")}),
       Joined({Entered(), OpenedAndLeft(), StopsHere()}), Stays(UnderAll({u"_x", u"a"}))},
      {"UndeletableBracketNameListedBeforeCapitals", KeysUnder({u"[x", u"B"}).RefuseDelete({Under(u"[x")}),
       Joined({Entered(), OpenedAndLeft(), StopsHere()}), Stays(UnderAll({u"[x", u"B"}))},
      // Owned by the user: granted DELETE alone and KEY_READ alone, refused
      // an open that asks for both, and deleted as if it refused nothing.
      {"DeletableAloneLeaf", LeafB().RefuseDeleteUserOwned({Under(u"b")}), ThreeLeavesDeleted(), Gone()},
      {"DeletableAloneKeyWithSubkeys", AroundB().RefuseDeleteUserOwned({Under(u"b")}), AroundBDeleted(kFinalOk),
       Gone()},
      {"DeletableAloneTarget", AroundB().RefuseDeleteUserOwned({kTarget}), AroundBDeleted(kFinalOk), Gone()},
      {"DeletableAloneTargetWithoutSubkeys", targetOnly.RefuseDeleteUserOwned({kTarget}), {kFirstDeleted}, Gone()},
  };
}

std::vector<WalkCase> LinkCases() {
  const TreePlan linkOutside = KeysUnder({u"a\\x", u"b", u"z"}).Links({{Under(u"m"), kOutsideTreePath}});
  const TreePlan linkToLeaf = KeysUnder({u"a", u"z"}).Links({{Under(u"m"), kOutsideLeafPath}});
  const TreePlan dangling = KeysUnder({u"a", u"z"}).Links({{Under(u"m"), kNowherePath}});
  const TreePlan targetLink = TreePlan().Links({{kTarget, kOutsideTreePath}});
  // linkOutside's tree deleted: a (x), b, the link m, z.
  const Lines linkOutsideDeleted =
      Joined({Entered(),
              Entered(),
              {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kFirstDeleted, kFirstDeleted},
              {kClosed, kFinalOk}});
  return {
      // A link is a key of the target: deleted itself, like any leaf, and
      // nothing behind it is touched.
      {"LinkToATreeOutside", linkOutside, linkOutsideDeleted, Gone()},
      {"LinkUnderTheTargetIsDeletedItself", KeysUnder({u"a", u"z"}).Links({{Under(u"link"), kOutsideTreePath}}),
       TargetOfLeaves(3), Gone()},
      {"LinkToALeafOutside", linkToLeaf, ThreeLeavesDeleted(), Gone()},
      {"TargetThatIsALinkIsDeletedItself", targetLink, {kFirstDeleted}, Gone()},
      {"DanglingLink", dangling, ThreeLeavesDeleted(), Gone()},
      {"DanglingLinkIsDeleted", KeysUnder({u"a"}).Links({{Under(u"dangling"), kNowherePath}}), TargetOfLeaves(2),
       Gone()},
      {"LinkBackToTheTarget", KeysUnder({u"a\\b", u"a\\y"}).Links({{Under(u"a\\loop"), kTarget}}),
       Joined({Entered(),
               Entered(),
               {kFirstDeleted, kFirstDeleted, kFirstDeleted, kClosed, kFinalOk},
               {kClosed, kFinalOk}}),
       Gone()},
      {"DeepLinkToAKeyBeside",
       KeysUnder({u"a\\b\\c", u"a\\b\\t", u"z"}).Links({{Under(u"a\\b\\s"), SentinelPaths<std::u16string>()[0]}}),
       Joined({Entered(),
               Entered(),
               Entered(),
               {kFirstDeleted, kFirstDeleted, kFirstDeleted, kClosed, kFinalOk},
               {kClosed, kFinalOk, kFirstDeleted, kClosed, kFinalOk}}),
       Gone()},
      // A link that refuses the query of its value is deleted all the same.
      {"LinkThatRefusesReads", linkOutside.Links({LinkPlan{Under(u"m"), kOutsideTreePath}.Refuse(KEY_QUERY_VALUE)}),
       linkOutsideDeleted, Gone()},
      {"DanglingLinkThatRefusesReads", dangling.Links({LinkPlan{Under(u"m"), kNowherePath}.Refuse(KEY_QUERY_VALUE)}),
       ThreeLeavesDeleted(), Gone()},
      {"TargetLinkThatRefusesReads",
       TreePlan().Links({LinkPlan{kTarget, kOutsideTreePath}.Refuse(KEY_QUERY_VALUE)}),
       {kFirstDeleted},
       Gone()},
      // Neither the link nor the leaf behind it, which grants DELETE, can be
      // asked for values: only the link goes.
      {"LinkAndItsTargetRefuseReads",
       linkToLeaf.Links({LinkPlan{Under(u"m"), kOutsideLeafPath}.Refuse(KEY_QUERY_VALUE)})
           .RefuseReads({kOutsideLeafPath}),
       ThreeLeavesDeleted(), Gone()},
      {"LinkAndItsTargetBothRefusingQueries",
       KeysUnder({u"a"})
           .Links({LinkPlan{Under(u"m"), kOutsideLeafPath}.Refuse(KEY_QUERY_VALUE)})
           .RefuseReads({kOutsideLeafPath}),
       TargetOfLeaves(2), Gone()},
      // Left, opened as a link and not listed: the tree behind it is not
      // entered.
      {"LinkThatRefusesDelete", linkOutside.Links({LinkPlan{Under(u"m"), kOutsideTreePath}.Refuse(DELETE)}),
       Joined({Entered(), Entered(), {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted}, OpenedAndLeft(), StopsHere()}),
       Stays(UnderAll({u"m", u"z"}))},
      // Its listing open is the link's own, which grants reading: not listed,
      // and its final delete is refused as the first was. The leaf behind it
      // grants DELETE.
      {"LinkWhoseOwnSecurityRefusesDelete",
       KeysUnder({u"a"}).Links({LinkPlan{Under(u"m"), kOutsideLeafPath}.Refuse(DELETE)}),
       Joined({Entered(), {kFirstDeleted}, OpenedAndLeft(), StopsHere()}), Stays(UnderAll({u"m"}))},
      // The key behind it grants reading, which an open through the link
      // would get.
      {"LinkRefusingDeleteAndReads",
       KeysUnder({u"a"}).Links({LinkPlan{Under(u"m"), kOutsideTreePath}.Refuse(kLevelAccess)}),
       Joined({Entered(), {kFirstDeleted}, Unopened(), StopsHere()}), Stays(UnderAll({u"m"}))},
      {"TargetLinkThatRefusesDelete", TreePlan().Links({LinkPlan{kTarget, kOutsideTreePath}.Refuse(DELETE)}),
       OpenedAndLeft(), Stays({})},
      {"TargetLinkToALeafRefusingDelete", TreePlan().Links({LinkPlan{kTarget, kOutsideLeafPath}.Refuse(DELETE)}),
       OpenedAndLeft(), Stays({})},
  };
}

std::vector<WalkCase> CraftedCases() {
  const TreePlan linkOfTypeString =
      KeysUnder({u"a\\x", u"z"}).Links({LinkPlan{Under(u"m"), kOutsideTreePath}.OfType(REG_SZ)});
  return {
      // Listed first at its level: what follows it there and at every level
      // above stays; what is listed before it at the levels above goes.
      {"LoneNulNameDeepDown",
       KeysUnder({u"a\\b", u"m\\a\\x", u"m\\k\\x", u"m\\k\\y", u"m\\z", u"z", u"m\\k\\" + kNul + u"\\below"}),
       Joined({Entered(),
               Entered(),
               {kFirstDeleted, kClosed, kFinalOk},  // a
               Entered(),                           // m
               Entered(),
               {kFirstDeleted, kClosed, kFinalOk},  // m\a
               Entered(),                           // m\k, which lists the NUL name first
               StopsHere(),
               StopsHere(),
               StopsHere()}),
       Stays(UnderAll(
           {u"m", u"m\\k", u"m\\k\\" + kNul, u"m\\k\\" + kNul + u"\\below", u"m\\k\\x", u"m\\k\\y", u"m\\z", u"z"}))},
      {"LoneNulNameDeepInTheTree", KeysUnder({u"a", u"m\\n\\" + kNul, u"m\\n\\x", u"z"}),
       Joined({Entered(), {kFirstDeleted}, Entered(), Entered(), StopsHere(), StopsHere(), StopsHere()}),
       Stays(UnderAll({u"m", u"m\\n", u"m\\n\\" + kNul, u"m\\n\\x", u"z"}))},
      // Read as a string it is empty: the path would name its parent.
      {"NameStartingWithNul", KeysUnder({u"a", u"m\\b", u"z", u"m\\" + kNul + u"x\\below"}),
       Joined({Entered(), {kFirstDeleted}, Entered(), StopsHere(), StopsHere()}),
       Stays(UnderAll({u"m", u"m\\" + kNul + u"x", u"m\\" + kNul + u"x\\below", u"m\\b", u"z"}))},
      {"NameStartingWithNulAtTheTarget", KeysUnder({kNul + u"x\\inner", u"b"}), StopsAtTarget(0),
       Stays(UnderAll({kNul + u"x", kNul + u"x\\inner", u"b"}))},
      // Read as a string it is "ab", a key nobody listed; listed between
      // "aa" and "ac".
      {"NameWithNulInside", KeysUnder({u"m\\aa\\deeper", u"m\\ac", u"z", u"m\\ab" + kNul + u"c"}),
       Joined({Entered(), Entered(), Entered(), {kFirstDeleted, kClosed, kFinalOk}, StopsHere(), StopsHere()}),
       Stays(UnderAll({u"m", u"m\\ab" + kNul + u"c", u"m\\ac", u"z"}))},
      {"NameWithNulInsideAtTheTarget", KeysUnder({u"ab" + kNul + u"c\\inner"}), StopsAtTarget(0),
       Stays(UnderAll({u"ab" + kNul + u"c", u"ab" + kNul + u"c\\inner"}))},
      // A link whose value is not of the link type is followed all the same:
      // deleted itself.
      {"LinkOfTypeString", linkOfTypeString,
       Joined(
           {Entered(), Entered(), {kFirstDeleted, kClosed, kFinalOk, kFirstDeleted, kFirstDeleted, kClosed, kFinalOk}}),
       Gone()},
      {"LinkValuesOfOtherTypes",
       TreePlan().Links({LinkPlan{Under(u"none"), kOutsideLeafPath}.OfType(REG_NONE),
                         LinkPlan{Under(u"string"), kOutsideLeafPath}.OfType(REG_SZ)}),
       TargetOfLeaves(2), Gone()},
      // Link states a hive holds: each link is deleted itself at the first
      // attempt, whatever it holds beside or below it.
      {"LinkWithoutItsValue", KeysUnder({u"a", u"z"}).Links({LinkPlan{Under(u"m"), kOutsideTreePath}.WithoutValue()}),
       ThreeLeavesDeleted(), Gone()},
      {"LinkWithAnotherValue",
       KeysUnder({u"a", u"z"}).Links({LinkPlan{Under(u"m"), kOutsideTreePath}.WithOwnValue(u"other")}),
       ThreeLeavesDeleted(), Gone()},
      {"LinkWithASubkeyOfItsOwn",
       KeysUnder({u"a", u"z"}).Links({LinkPlan{Under(u"m"), kOutsideTreePath}.WithOwnSubkey(u"own")}),
       ThreeLeavesDeleted(), Gone()},
      {"TargetLinkOfTypeBinary",
       TreePlan().Links({LinkPlan{kTarget, kOutsideTreePath}.OfType(REG_BINARY)}),
       {kFirstDeleted},
       Gone()},
      // The value's name is reserved for links: a key with subkeys that
      // carries it cannot be told from one, so it is not listed, and left.
      // "a" and the leaf "l" go at the first attempt, before anything asks.
      {"OrdinaryKeysWithALinkValue",
       KeysUnder({u"a", u"m\\below", u"z"})
           .Values({DwordValue(Under(u"l"), kLinkValue, 1),
                    StringValue(Under(u"m"), kLinkValue, u"\\Registry\\User\\Software\\Outside")}),
       Joined({Entered(),
               {kFirstDeleted, kFirstDeleted},
               {FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed},
               StopsHere(),
               StopsHere()}),
       Stays(UnderAll({u"m", u"m\\below", u"z"}))},
      {"OrdinaryKeyCarryingALinkValueName", KeysUnder({u"a", u"v\\inner"}).LinkValued({Under(u"v")}),
       Joined({Entered(),
               {kFirstDeleted, FirstRefused(ERROR_ACCESS_DENIED), kTrying, kOpened, kEnumFailed},
               StopsHere(),
               StopsHere()}),
       Stays(UnderAll({u"v", u"v\\inner"}))},
      // A leaf is deleted before anything asks.
      {"OrdinaryLeafCarryingALinkValueOfTheLinkType",
       KeysUnder({u"a"}).Values(
           {ValuePlan{Under(u"v"), kLinkValue, REG_LINK, u"\\Registry\\User\\Software\\Outside", 0}}),
       TargetOfLeaves(2), Gone()},
  };
}

std::vector<WalkCase> PathCases() {
  const TreePlan tree = KeysUnder({u"a", u"b\\c"});
  const Paths whole = UnderAll({u"a", u"b", u"b\\c"});
  const Lines deleted =
      Joined({Entered(), {kFirstDeleted}, Entered(), {kFirstDeleted, kClosed, kFinalOk}, {kClosed, kFinalOk}});
  // Wine refuses a path that begins with a separator at every open: the
  // level's, the delete's and the listing's.
  const Lines badPath = {FirstRefused(ERROR_BAD_PATHNAME), kTrying, OpenError(ERROR_BAD_PATHNAME)};
  return {
      {"LeadingSeparatorIsRefusedAndNothingIsDeleted", tree, badPath, Stays(whole), u"\\" + kTarget},
      {"LeadingSeparatorBelowTheTarget", tree, badPath, Stays(whole), u"\\" + Under(u"b")},
      {"TrailingSeparator", tree, deleted, Gone(), kTarget + u"\\"},
      // Its subkeys' paths are those of the target without the separator:
      // not one unit longer, so a name that fills the buffer there still fits.
      {"TrailingSeparatorLeavesItsSubkeysTheSameRoom", FillsTheBuffer(), FillsTheBufferDeleted(), Gone(),
       kTarget + u"\\"},
  };
}

}  // namespace support
