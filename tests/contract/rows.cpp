// The registry contract's one table: each row a small state and the calls
// the walk makes on it, with every status and out-value expected. Every
// expected answer is Wine 8's, as measured; rows for states no hive can
// hold run on the stand-in alone and say so.
#include <cstddef>
#include <vector>

#include "tests/contract/actions.h"

namespace contract {
namespace {

// Builds names at the length limit, counted in UTF-16 units of one path component, so the "k\\"
// before it does not count. The rows use it on both sides of the limit: 255 and 256 units are
// created and listed back whole, while 257 must give kNotBuilt and leave k without a subkey. The
// parentheses matter: braces would prefer the string constructor that takes a list of units and
// would take the count for a character.
Text Repeat(std::size_t count, char16_t unit) { return Text(count, unit); }

// The walk's three masks, each with both options, on a present key.
std::vector<Action> EachMaskAndOption(const Text& path, LONG status) {
  // Crosses three masks with two options. A success status gives six opens, each with its close,
  // so 12 actions; a failing status gives the six opens alone. Both rows that use it expect
  // ERROR_SUCCESS: on the ordinary key k the link option makes no difference to the status, and on
  // the link l the opens with option 0 succeed only because its target t exists.
  std::vector<Action> actions;
  // The loop deduces one element type from the braced list, so the casts bring DELETE and KEY_READ
  // to the type of kLevelAccess. Each mask is tried by itself because an open is granted or
  // refused for its mask as a whole: in RefusedDeleteOfTheUsersOwnKey, DELETE alone opens the key
  // while kLevelAccess on the same key is denied.
  for (const REGSAM access : {static_cast<REGSAM>(DELETE), static_cast<REGSAM>(KEY_READ), kLevelAccess}) {
    // Option 0 follows a link in the last component, and kOpenLink opens the link itself. Links
    // earlier in a path are followed under both, as OpenThroughALink shows by reaching t\c through
    // l\c with kOpenLink.
    for (const DWORD options : {static_cast<DWORD>(0), kOpenLink}) {
      actions.push_back(Open(path, options, access, status));
      // The opens all go to the same slot, and ContractTest::Run asserts that a slot is free
      // before it opens into it, so without the close the second open would end the row. After a
      // failed open the slot holds nothing: a close there would not answer ERROR_SUCCESS, just as
      // the second close in CloseOnce answers ERROR_INVALID_HANDLE.
      if (status == ERROR_SUCCESS) {
        actions.push_back(Close(ERROR_SUCCESS));
      }
    }
  }
  return actions;
}

// Joins the actions that build a state to a generated list of calls, in that order, since a row
// runs its actions from first to last and the key must exist before it is opened. With {Key(u"k")}
// and the 12 actions of EachMaskAndOption the row has 13, and the failure trace numbers them from
// 0, the Key, to 12, the last Close.
std::vector<Action> Then(std::vector<Action> first, const std::vector<Action>& more) {
  // Taking `first` by value makes it a copy of its own, so the range inserted can never lie in the
  // vector that grows, which insert does not allow.
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Names that fold alike name one key: the second opens the first.
Row SameKey(const char* name, const Text& created, const Text& opened) {
  // Only `created` exists below n, so the open can succeed only if the registry folds `opened` to
  // the same name. The callers create the lower-case form and open the upper-case one. The pairs
  // rule out folding by a fixed distance: U+00E0 and U+00C0 lie 0x20 apart, but U+0101 and U+0100
  // lie 1 apart, and U+00FF less 0x20 would be U+00DF, the sharp s, instead of U+0178. The row
  // does not look at the stored spelling; CaseIsKeptAsCreated does, by listing the name.
  return {name, {Key(u"n\\" + created), Open(u"n\\" + opened, kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}};
}
Row DistinctKeys(const char* name, const Text& created, const Text& opened) {
  return {name, {Key(u"n\\" + created), Open(u"n\\" + opened, kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND)}};
}
// Of two siblings, created in the other order, `first` is listed first.
Row ListedFirst(const char* name, const Text& first, const Text& second) {
  // Creating `second` before `first` makes a registry that lists in creation order fail. Only
  // index 0 is read, which is enough with two siblings. The pairs tell lower-casing from other
  // orders: "[x" starts with 0x5B and "B" is 0x42, so comparing raw or upper-cased units would
  // list B first, but as b, 0x62, it comes after. In the same way U+00D7 precedes U+00E0, but
  // would follow its upper case, U+00C0. For "a" and "B", raw units would put B first. The
  // expected size is the name's length without its terminator, so 2 for "[x".
  return {name,
          {Key(u"n\\" + second), Key(u"n\\" + first), Open(u"n", kOpenLink, KEY_READ, ERROR_SUCCESS),
           Enum(ERROR_SUCCESS, first, static_cast<DWORD>(first.size())), Close(0)}};
}

}  // namespace

// A row's calls share state through handle slots, so their order is part of what it checks:
// DeleteLeaf deletes k, finds it gone through slot 1, and deletes again through the handle still
// open in slot 0. In a listing, the size expected on success leaves out the terminator, and on
// ERROR_MORE_DATA it is the size passed in. So "abc" fits a buffer of 4 and gives 3, while buffers
// of 3, 1 and 0 fail and keep 3, 1 and 0. A missing right is reported before a deleted key:
// EnumDeletedKeyWithoutReadRight expects ERROR_ACCESS_DENIED, EnumDeletedKey ERROR_KEY_DELETED.
const std::vector<Row>& Rows() {
  // Built once, on the first call, which comes before any row's Begin. The paths made from
  // Scratch() therefore keep the scratch key of that moment, even where Begin later gives the row
  // another; their row expects ERROR_BAD_PATHNAME for an absent key too, so its answers do not
  // depend on it. A row's name must be unique and hold only ASCII letters, digits and underscores,
  // because GoogleTest takes it as the test's name; for a hive state it is also a key name in the
  // prefix. A row with a Hive action must not create that action's parent itself, since HiveLink
  // needs it absent.
  static const std::vector<Row> rows = {
      // Opens.
      {"OpenMissing",
       {Open(u"absent", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"absent", 0, DELETE, ERROR_FILE_NOT_FOUND),
        Open(u"absent\\below", kOpenLink, kLevelAccess, ERROR_FILE_NOT_FOUND)}},
      {"OpenPresentWithEachMaskAndOption", Then({Key(u"k")}, EachMaskAndOption(u"k", ERROR_SUCCESS))},
      {"OpenThroughALink",
       {Key(u"t\\c"), Link(u"l", u"t"), Open(u"l", 0, KEY_READ, ERROR_SUCCESS), Enum(0, u"c", 1),
        Query(ERROR_FILE_NOT_FOUND), Close(0), Open(u"l\\c", kOpenLink, kLevelAccess, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0), Open(u"t\\c", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND)}},
      {"OpenAsALink",
       {Key(u"t\\c"), Link(u"l", u"t"), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS),
        Query(ERROR_SUCCESS), Close(0)}},
      {"OpenEachMaskAndOptionOfALink", Then({Key(u"t"), Link(u"l", u"t")}, EachMaskAndOption(u"l", ERROR_SUCCESS))},
      {"OpenDanglingLink",
       {Link(u"d", u"absent"), Open(u"d", 0, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"d", 0, DELETE, ERROR_FILE_NOT_FOUND), Open(u"d", kOpenLink, kLevelAccess, ERROR_SUCCESS),
        Query(ERROR_SUCCESS), Close(0), Open(u"d\\x", kOpenLink, DELETE, ERROR_FILE_NOT_FOUND)}},
      {"OpenLoopingLink",
       {Link(u"a", u"b"), Link(u"b", u"a"), Link(u"self", u"self"), Open(u"a", 0, KEY_READ, ERROR_INVALID_PARAMETER),
        Open(u"self", 0, DELETE, ERROR_INVALID_PARAMETER), Open(u"self\\x", kOpenLink, DELETE, ERROR_INVALID_PARAMETER),
        Open(u"a", kOpenLink, kLevelAccess, ERROR_SUCCESS), Query(ERROR_SUCCESS), Close(0),
        Open(u"self", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0),
        Open(u"self", kOpenLink, DELETE, ERROR_FILE_NOT_FOUND)}},
      {"OpenDoubledSeparator",
       {Key(u"a\\b"), Open(u"a\\\\b", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0),
        Open(u"a\\\\\\b", 0, DELETE, ERROR_SUCCESS), Close(0)}},
      {"OpenTrailingSeparator",
       {Key(u"a\\b"), Open(u"a\\b\\", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(ERROR_NO_MORE_ITEMS, {}, kNameCch),
        Close(0), Open(u"a\\b\\\\", kOpenLink, DELETE, ERROR_SUCCESS), Close(0)}},
      {"OpenLeadingSeparatorIsABadPath",
       {Key(u"k"), OpenRoot(u"\\" + Scratch() + u"\\k", kOpenLink, KEY_READ, ERROR_BAD_PATHNAME),
        OpenRoot(u"\\" + Scratch() + u"\\k", 0, DELETE, ERROR_BAD_PATHNAME),
        OpenRoot(u"\\\\" + Scratch() + u"\\k", kOpenLink, kLevelAccess, ERROR_BAD_PATHNAME),
        OpenRoot(u"\\" + Scratch() + u"\\absent", kOpenLink, DELETE, ERROR_BAD_PATHNAME),
        Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS, 1),
        OpenBelow(1, u"\\x", kOpenLink, KEY_READ, ERROR_BAD_PATHNAME, 0), Close(0, 1)}},

      // NtDeleteKey through a handle.
      {"DeleteLeaf",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS),
        Open(u"k", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND, 1), Delete(ERROR_SUCCESS), Close(0)}},
      {"DeleteKeyWithSubkeys",
       {Key(u"k\\c"), Open(u"k", kOpenLink, kLevelAccess, ERROR_SUCCESS), Delete(ERROR_ACCESS_DENIED), Enum(0, u"c", 1),
        Close(0)}},
      {"DeleteLinkAsALink",
       {Key(u"t"), Link(u"l", u"t"), Open(u"l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0),
        Open(u"l", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"t", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Close(0)}},
      {"DeleteThroughALinkDeletesItsTarget",
       {Key(u"t"), Link(u"l", u"t"), Open(u"l", 0, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0),
        Open(u"t", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Close(0)}},
      {"DeleteKeyDeletedElsewhere",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS, 1),
        Delete(ERROR_SUCCESS, 1), Delete(ERROR_SUCCESS), Close(0), Close(0, 1)}},
      {"DeleteKeyRemovedElsewhereWithItsSubkeys",
       {Key(u"k\\c"), Open(u"k", kOpenLink, kLevelAccess, ERROR_SUCCESS), Remove(u"k"), Delete(ERROR_SUCCESS),
        Close(0)}},
      {"DeleteKeyDeletedAndCreatedAgain",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Remove(u"k"), Key(u"k"), Delete(ERROR_SUCCESS),
        Close(0), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}},
      {"DeleteWithoutDeleteRight",
       {Key(u"k"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Delete(ERROR_ACCESS_DENIED), Close(0),
        Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS, 1),
        Delete(ERROR_SUCCESS, 1), Delete(ERROR_ACCESS_DENIED), Close(0), Close(0, 1)}},
      {"DeleteThroughAClosedHandle",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Close(0), Delete(ERROR_INVALID_HANDLE),
        Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}},
      {"DeleteARootOrNoHandle", {DeleteRoot(ERROR_INVALID_HANDLE), Delete(ERROR_INVALID_HANDLE, 2)}},

      // RegEnumKeyExW at index 0.
      {"EnumNameOfOneUnit", {Key(u"k\\a"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"a", 1), Close(0)}},
      {"EnumNameOf255Units",
       {Key(u"k\\" + Repeat(255, u'n')), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Enum(0, Repeat(255, u'n'), 255), Close(0)}},
      {"EnumNameOf256Units",
       {Key(u"k\\" + Repeat(256, u'n')), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Enum(0, Repeat(256, u'n'), 256), Close(0)}},
      {"NameOf257UnitsIsRefused",
       {Key(u"k\\" + Repeat(257, u'n'), kNotBuilt), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        EnumFails(ERROR_NO_MORE_ITEMS), Close(0)}},
      {"EnumExactAndShortBuffer",
       {Key(u"k\\abc"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"abc", 3, 4),
        Enum(ERROR_MORE_DATA, {}, 3, 3), Enum(ERROR_MORE_DATA, {}, 1, 1), Enum(ERROR_MORE_DATA, {}, 0, 0), Close(0)}},
      {"Enum256UnitsInAShortBuffer",
       {Key(u"k\\" + Repeat(256, u'n')), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Enum(ERROR_MORE_DATA, {}, 256, 256), Enum(0, Repeat(256, u'n'), 256, 257), Close(0)}},
      {"EnumDeletedKey",
       {Key(u"k\\c"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Remove(u"k"), EnumFails(ERROR_KEY_DELETED),
        Close(0)}},
      {"EnumDeletedKeyCreatedAgain",
       {Key(u"k"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Remove(u"k"), Key(u"k\\new"),
        EnumFails(ERROR_KEY_DELETED), Close(0)}},
      {"EnumKeyWhoseLastSubkeyWent",
       {Key(u"k\\c"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"c", 1), Remove(u"k\\c"),
        EnumFails(ERROR_NO_MORE_ITEMS), Close(0)}},
      {"EnumWithoutReadRight",
       {Key(u"k\\c"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), EnumFails(ERROR_ACCESS_DENIED), Close(0)}},
      {"EnumDeletedKeyWithoutReadRight",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), EnumFails(ERROR_ACCESS_DENIED),
        Close(0)}},

      // The link value query.
      {"QueryOnALink",
       {Key(u"t"), Link(u"l", u"t"), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), Query(ERROR_SUCCESS), Close(0)}},
      {"QueryOnAnOrdinaryKey",
       {Key(u"k"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Query(ERROR_FILE_NOT_FOUND), Close(0)}},
      {"QueryOnAnOrdinaryKeyWithTheValue",
       {Key(u"k\\c"), Value(u"k", kLinkValue, REG_SZ), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Query(ERROR_SUCCESS), Enum(0, u"c", 1), Close(0)}},
      {"QueryOnALinkValueOfAnotherType",
       {Key(u"t\\c"), Link(u"l", u"t", REG_SZ), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), Query(ERROR_SUCCESS),
        Close(0), Open(u"l", 0, KEY_READ, ERROR_SUCCESS), Enum(0, u"c", 1), Close(0)}},
      {"ValueBesideALinksOwnIsRefused",
       {Key(u"t"), Link(u"l", u"t"), Built(Build::kValue, u"l", u"Other", REG_SZ, kNotBuilt),
        Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), Query(ERROR_SUCCESS), Close(0)}},
      {"QueryOnADeletedKey",
       {Key(u"k"), Open(u"k", kOpenLink, kLevelAccess, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Query(ERROR_KEY_DELETED),
        Close(0)}},
      {"QueryWithoutReadRight",
       {Key(u"t"), Link(u"l", u"t"), Open(u"l", kOpenLink, DELETE, ERROR_SUCCESS), Query(ERROR_ACCESS_DENIED),
        Delete(ERROR_SUCCESS), Query(ERROR_ACCESS_DENIED), Close(0)}},

      // RegCloseKey.
      {"CloseOnce",
       {Key(u"k"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(ERROR_SUCCESS), Close(ERROR_INVALID_HANDLE),
        EnumFails(ERROR_INVALID_HANDLE), Query(ERROR_INVALID_HANDLE)}},
      {"CloseADeletedKey",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(ERROR_SUCCESS)}},
      {"CloseARoot", {CloseRoot(ERROR_SUCCESS)}},

      // Case-insensitive names across scripts, each kept as created.
      {"CaseIsKeptAsCreated",
       {Key(u"n\\MiXed"), Open(u"N", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"MiXed", 5), Close(0)}},
      SameKey("CaseAsciiIsOneKey", u"a", u"A"),
      SameKey("CaseLatin1IsOneKey", u"\u00E0", u"\u00C0"),
      SameKey("CaseGreekOmegaIsOneKey", u"\u03C9", u"\u03A9"),
      SameKey("CaseCyrillicZheIsOneKey", u"\u0436", u"\u0416"),
      SameKey("CaseYDiaeresisIsOneKey", u"\u00FF", u"\u0178"),
      SameKey("CaseAMacronIsOneKey", u"\u0101", u"\u0100"),
      SameKey("CaseFullwidthAIsOneKey", u"\uFF41", u"\uFF21"),
      DistinctKeys("CaseDotlessIStaysDistinct", u"\u0131", u"I"),
      DistinctKeys("CaseLongSStaysDistinct", u"\u017F", u"S"),
      DistinctKeys("CaseSharpSStaysDistinct", u"\u00DF", u"SS"),
      DistinctKeys("CaseKelvinSignStaysDistinct", u"\u212A", u"k"),

      // Enumeration order: as if lower-cased.
      ListedFirst("OrderUnderscoreBeforeLetters", u"_x", u"a"),
      ListedFirst("OrderBracketBeforeLetters", u"[x", u"B"),
      ListedFirst("OrderCaretBeforeLetters", u"^x", u"b"),
      ListedFirst("OrderBacktickBeforeLetters", u"`x", u"b"),
      ListedFirst("OrderBackslashlessBracketBeforeUpper", u"]x", u"C"),
      ListedFirst("OrderTimesBeforeAGrave", u"\u00D7", u"\u00E0"),
      ListedFirst("OrderSharpSBeforeAGrave", u"\u00DF", u"\u00E0"),
      ListedFirst("OrderCaseIgnored", u"a", u"B"),

      // Refusals by a key's own security.
      {"RefusedDeleteOfAnotherOwnersKey",
       {Key(u"k"), Refuse(u"k", DELETE, Owner::kOther), Open(u"k", kOpenLink, DELETE, ERROR_ACCESS_DENIED),
        Open(u"k", 0, kLevelAccess, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}},
      {"RefusedDeleteOfTheUsersOwnKey",
       {Key(u"k"), Refuse(u"k", DELETE, Owner::kUser), Open(u"k", kOpenLink, kLevelAccess, ERROR_ACCESS_DENIED),
        Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0), Open(u"k", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND)}},
      // The owner is granted every standard right, but only to an open that
      // asks for no other.
      {"RefusedDeleteOfTheUsersOwnKeyLeavesItsStandardRights",
       {Key(u"k"), Refuse(u"k", DELETE, Owner::kUser),
        Open(u"k", kOpenLink, DELETE | READ_CONTROL | kWriteDac, ERROR_SUCCESS), Close(0),
        Open(u"k", kOpenLink, DELETE | KEY_QUERY_VALUE, ERROR_ACCESS_DENIED),
        Open(u"k", kOpenLink, DELETE | KEY_ENUMERATE_SUB_KEYS, ERROR_ACCESS_DENIED)}},
      {"RefusedReadingOfAnotherOwnersKey",
       {Key(u"k"), Refuse(u"k", KEY_READ, Owner::kOther), Open(u"k", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED),
        Open(u"k", kOpenLink, kLevelAccess, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusedReadingOfTheUsersOwnKey",
       {Key(u"k"), Refuse(u"k", KEY_READ, Owner::kUser), Open(u"k", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED),
        Open(u"k", kOpenLink, kLevelAccess, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusalOfALinkIsItsOwn",
       {Key(u"t"), Link(u"l", u"t"), Refuse(u"l", KEY_QUERY_VALUE, Owner::kOther),
        Open(u"l", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED), Open(u"l", 0, KEY_READ, ERROR_SUCCESS), Close(0),
        Open(u"l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusalOfADanglingLink",
       {Link(u"d", u"absent"), Refuse(u"d", KEY_QUERY_VALUE, Owner::kOther),
        Open(u"d", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED), Open(u"d", 0, KEY_READ, ERROR_FILE_NOT_FOUND)}},
      {"RefusalOfATargetIsNotTheLinks",
       {Key(u"t"), Link(u"l", u"t"), Refuse(u"t", kLevelAccess, Owner::kOther),
        Open(u"l", 0, KEY_READ, ERROR_ACCESS_DENIED), Open(u"l", 0, DELETE, ERROR_ACCESS_DENIED),
        Open(u"l", kOpenLink, kLevelAccess, ERROR_SUCCESS), Close(0)}},

      // Link states only a hive file holds; the Wine suite runs these rows
      // (named Hive...) a second time on the same states written into the
      // prefix's user.reg before its server starts.
      {"HiveLinkWithoutItsValue",
       {Key(u"t\\c"), Hive(u"h", HiveState::kNoValue), Open(u"h\\l", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Query(ERROR_FILE_NOT_FOUND), EnumFails(ERROR_NO_MORE_ITEMS), Close(0),
        Open(u"h\\l", 0, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"h\\l\\c", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"h\\l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0)}},
      {"HiveLinkWithAnotherValue",
       {Key(u"t\\c"), Hive(u"h", HiveState::kOtherValue), Open(u"h\\l", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Query(ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS), Close(0), Open(u"h\\l", 0, KEY_READ, ERROR_SUCCESS),
        Enum(0, u"c", 1), Close(0), Open(u"h\\l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0)}},
      // Its own subkey is never listed, but a path through the link finds
      // it before the target's; the link goes with its subkey.
      {"HiveLinkWithASubkeyOfItsOwn",
       {Key(u"t\\c"),
        Hive(u"h", HiveState::kOwnSubkey),
        Open(u"h\\l", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Query(ERROR_SUCCESS),
        EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0),
        Open(u"h\\l", 0, KEY_READ, ERROR_SUCCESS),
        Enum(0, u"c", 1),
        Close(0),
        Open(u"h\\l\\own", kOpenLink, KEY_READ, ERROR_SUCCESS),
        EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0),
        Open(u"h\\l\\own", 0, DELETE, ERROR_SUCCESS),
        Close(0),
        Open(u"h\\l\\c", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Close(0),
        Open(u"h\\l", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS),
        Close(0),
        Open(u"h\\l", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"h\\l\\own", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"h", kOpenLink, KEY_READ, ERROR_SUCCESS),
        EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0)}},
      {"HiveLinkWithASubkeyOfItsOwnNamedAsOneOfItsTargets",
       {Key(u"t\\own\\deep"), Hive(u"h", HiveState::kOwnSubkey), Open(u"h\\l\\own", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Enum(0, u"deep", 4), Close(0)}},
      {"CreateBelowALinksOwnHandleLandsInItsTarget",
       {Key(u"t"), Link(u"l", u"t"), BelowLink(u"l", u"x"), Open(u"t\\x", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0),
        Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS), Close(0)}},

      // What ntdll's create makes of names no hive holds.
      {"CountedEmptyNameOpensTheParent",
       {Key(u"k"), Counted(u"k", u""), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0)}},
      {"CountedNameWithASeparatorIsRefused",
       {Key(u"k"), Counted(u"k", u"x\\y", kNotBuilt), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        EnumFails(ERROR_NO_MORE_ITEMS), Close(0)}},
      {"CountedTrailingSeparatorIsDropped",
       {Key(u"k"), Counted(u"k", u"trail\\"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"trail", 5),
        Close(0)}},
      {"CountedNameHoldingNul",
       {Key(u"k"), Counted(u"k", Text(u"a") + u'\0' + u"b"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Enum(0, Text(u"a") + u'\0' + u"b", 3), Close(0)}},
      // No hive holds these: the stand-in alone builds them.
      {"StandinOnlyEmptyName",
       {Key(u"k"), Raw(u"k", u""), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"", 0), Close(0)},
       Registries::kStandinOnly},
      {"StandinOnlyNameHoldingASeparator",
       {Key(u"k"), Raw(u"k", u"x\\y"), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Enum(0, u"x\\y", 3), Close(0)},
       Registries::kStandinOnly},
  };
  // The reference stays valid until the program ends, and the callers only read through it.
  // RowsHere goes through the table once for each suite and sorts by TakesHiveFile, so no row
  // lands in both: QueryOnALinkValueOfAnotherType joins the Hive rows in HiveFileTest because its
  // link value is REG_SZ. On the real registry the kStandinOnly rows land in neither. PrefixHives
  // reads the same table, so a new Hive action reaches the prefix's text without a second list to
  // keep in step.
  return rows;
}

}  // namespace contract
