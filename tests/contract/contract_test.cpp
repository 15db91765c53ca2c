// The registry contract: what the platform answers to the calls the walk
// makes, one table of scenarios built and run on the stand-in (native
// builds) and on the real registry (the Windows build, under Wine). Every
// expected answer is Wine 8's, as measured; rows for states no hive can hold
// run on the stand-in alone and say so.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/contract/builder.h"

namespace contract {
namespace {

constexpr DWORD kOpenLink = REG_OPTION_OPEN_LINK;
constexpr REGSAM kBoth = DELETE | KEY_READ;
constexpr REGSAM kWriteDac = 0x00040000;  // WRITE_DAC
constexpr DWORD kNameCch = 260;           // the walk's name buffer
constexpr LONG kBuilt = ERROR_SUCCESS;
constexpr LONG kNotBuilt = -1;
constexpr int kSlots = 3;
const Text kLinkValue = u"SymbolicLinkValue";

enum class Do {
  kKey,
  kLink,
  kHive,
  kDeny,
  kValue,
  kRemove,
  kBelowLink,
  kCounted,
  kRaw,
  kOpen,
  kDelete,
  kEnum,
  kQuery,
  kClose
};

// Where an open's path starts: below the scratch key, at the root itself,
// or below a handle of an earlier step.
enum class From { kScratch, kRoot, kSlot };

struct Step {
  Do what = Do::kOpen;
  Text path;         // below the scratch key, or as `from` says
  Text other;        // a link's target, a value's or a child's name
  DWORD number = 0;  // a link value's or value's type, refused rights, an open's options, an enumeration's buffer
  REGSAM access = 0;
  Owner owner = Owner::kOther;
  HiveState hive = HiveState::kNoValue;
  int slot = 0;  // the handle the step fills or uses
  From from = From::kScratch;
  int fromSlot = 0;
  bool onRoot = false;          // a delete or close of HKEY_CURRENT_USER itself
  LONG status = ERROR_SUCCESS;  // a build step: kBuilt or kNotBuilt
  Text name;                    // a listing's, after success
  DWORD size = 0;               // a listing's size after the call
};

Step Build(Do what, const Text& path, const Text& other = {}, DWORD number = 0, LONG status = kBuilt) {
  Step step;
  step.what = what;
  step.path = path;
  step.other = other;
  step.number = number;
  step.status = status;
  return step;
}
Step Key(const Text& path, LONG status = kBuilt) { return Build(Do::kKey, path, {}, 0, status); }
Step Link(const Text& path, const Text& target, DWORD type = REG_LINK) { return Build(Do::kLink, path, target, type); }
Step Hive(const Text& parent, HiveState state, const Text& target = u"t") {
  Step step = Build(Do::kHive, parent, target);
  step.hive = state;
  return step;
}
Step Refuse(const Text& path, REGSAM rights, Owner owner) {
  Step step = Build(Do::kDeny, path, {}, rights);
  step.owner = owner;
  return step;
}
Step Value(const Text& path, const Text& name, DWORD type) { return Build(Do::kValue, path, name, type); }
Step Remove(const Text& path) { return Build(Do::kRemove, path); }
Step BelowLink(const Text& link, const Text& name) { return Build(Do::kBelowLink, link, name); }
Step Counted(const Text& parent, const Text& name, LONG status = kBuilt) {
  return Build(Do::kCounted, parent, name, 0, status);
}
Step Raw(const Text& parent, const Text& name) { return Build(Do::kRaw, parent, name); }

Step Open(const Text& path, DWORD options, REGSAM access, LONG status, int slot = 0) {
  Step step;
  step.path = path;
  step.number = options;
  step.access = access;
  step.status = status;
  step.slot = slot;
  return step;
}
// An open relative to HKEY_CURRENT_USER: the path as it stands.
Step OpenRoot(const Text& path, DWORD options, REGSAM access, LONG status) {
  Step step = Open(path, options, access, status);
  step.from = From::kRoot;
  return step;
}
Step OpenBelow(int fromSlot, const Text& path, DWORD options, REGSAM access, LONG status, int slot) {
  Step step = Open(path, options, access, status, slot);
  step.from = From::kSlot;
  step.fromSlot = fromSlot;
  return step;
}
Step Call(Do what, LONG status, int slot) {
  Step step;
  step.what = what;
  step.status = status;
  step.slot = slot;
  return step;
}
// NtDeleteKey through the handle, mapped with RtlNtStatusToDosError.
Step Delete(LONG status, int slot = 0) { return Call(Do::kDelete, status, slot); }
Step DeleteRoot(LONG status) {
  Step step = Call(Do::kDelete, status, 0);
  step.onRoot = true;
  return step;
}
// RegEnumKeyExW at index 0 with a buffer of `cch` units: the status, and
// the size it leaves (and the name, on success).
Step Enum(LONG status, const Text& name, DWORD size, DWORD cch = kNameCch, int slot = 0) {
  Step step = Call(Do::kEnum, status, slot);
  step.name = name;
  step.size = size;
  step.number = cch;
  return step;
}
Step EnumFails(LONG status, DWORD cch = kNameCch, int slot = 0) { return Enum(status, {}, cch, cch, slot); }
// RegQueryValueExW of SymbolicLinkValue, as the walk asks: no type, no data.
Step Query(LONG status, int slot = 0) {
  Step step = Call(Do::kQuery, status, slot);
  step.name = kLinkValue;
  return step;
}
Step Close(LONG status, int slot = 0) { return Call(Do::kClose, status, slot); }
Step CloseRoot(LONG status) {
  Step step = Call(Do::kClose, status, 0);
  step.onRoot = true;
  return step;
}

enum class Registries { kEach, kStandinOnly };

struct Row {
  const char* name;
  std::vector<Step> steps;
  Registries on = Registries::kEach;
};

Text Repeat(std::size_t count, char16_t unit) { return Text(count, unit); }

// The walk's three masks, each with both options, on a present key.
std::vector<Step> EachMaskAndOption(const Text& path, LONG status) {
  std::vector<Step> steps;
  for (const REGSAM access : {static_cast<REGSAM>(DELETE), static_cast<REGSAM>(KEY_READ), kBoth}) {
    for (const DWORD options : {static_cast<DWORD>(0), kOpenLink}) {
      steps.push_back(Open(path, options, access, status));
      if (status == ERROR_SUCCESS) {
        steps.push_back(Close(ERROR_SUCCESS));
      }
    }
  }
  return steps;
}

std::vector<Step> Then(std::vector<Step> first, const std::vector<Step>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

// Names that fold alike name one key: the second opens the first.
Row SameKey(const char* name, const Text& created, const Text& opened) {
  return {name, {Key(u"n\\" + created), Open(u"n\\" + opened, kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}};
}
Row DistinctKeys(const char* name, const Text& created, const Text& opened) {
  return {name, {Key(u"n\\" + created), Open(u"n\\" + opened, kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND)}};
}
// Of two siblings, created in the other order, `first` is listed first.
Row ListedFirst(const char* name, const Text& first, const Text& second) {
  return {name,
          {Key(u"n\\" + second), Key(u"n\\" + first), Open(u"n", kOpenLink, KEY_READ, ERROR_SUCCESS),
           Enum(ERROR_SUCCESS, first, static_cast<DWORD>(first.size())), Close(0)}};
}

const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {
      // Opens.
      {"OpenMissing",
       {Open(u"absent", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"absent", 0, DELETE, ERROR_FILE_NOT_FOUND),
        Open(u"absent\\below", kOpenLink, kBoth, ERROR_FILE_NOT_FOUND)}},
      {"OpenPresentWithEachMaskAndOption", Then({Key(u"k")}, EachMaskAndOption(u"k", ERROR_SUCCESS))},
      {"OpenThroughALink",
       {Key(u"t\\c"), Link(u"l", u"t"), Open(u"l", 0, KEY_READ, ERROR_SUCCESS), Enum(0, u"c", 1),
        Query(ERROR_FILE_NOT_FOUND), Close(0), Open(u"l\\c", kOpenLink, kBoth, ERROR_SUCCESS), Delete(ERROR_SUCCESS),
        Close(0), Open(u"t\\c", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND)}},
      {"OpenAsALink",
       {Key(u"t\\c"), Link(u"l", u"t"), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS),
        Query(ERROR_SUCCESS), Close(0)}},
      {"OpenEachMaskAndOptionOfALink", Then({Key(u"t"), Link(u"l", u"t")}, EachMaskAndOption(u"l", ERROR_SUCCESS))},
      {"OpenDanglingLink",
       {Link(u"d", u"absent"), Open(u"d", 0, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"d", 0, DELETE, ERROR_FILE_NOT_FOUND), Open(u"d", kOpenLink, kBoth, ERROR_SUCCESS), Query(ERROR_SUCCESS),
        Close(0), Open(u"d\\x", kOpenLink, DELETE, ERROR_FILE_NOT_FOUND)}},
      {"OpenLoopingLink",
       {Link(u"a", u"b"), Link(u"b", u"a"), Link(u"self", u"self"), Open(u"a", 0, KEY_READ, ERROR_INVALID_PARAMETER),
        Open(u"self", 0, DELETE, ERROR_INVALID_PARAMETER), Open(u"self\\x", kOpenLink, DELETE, ERROR_INVALID_PARAMETER),
        Open(u"a", kOpenLink, kBoth, ERROR_SUCCESS), Query(ERROR_SUCCESS), Close(0),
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
        OpenRoot(u"\\\\" + Scratch() + u"\\k", kOpenLink, kBoth, ERROR_BAD_PATHNAME),
        OpenRoot(u"\\" + Scratch() + u"\\absent", kOpenLink, DELETE, ERROR_BAD_PATHNAME),
        Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS, 1),
        OpenBelow(1, u"\\x", kOpenLink, KEY_READ, ERROR_BAD_PATHNAME, 0), Close(0, 1)}},

      // NtDeleteKey through a handle.
      {"DeleteLeaf",
       {Key(u"k"), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS),
        Open(u"k", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND, 1), Delete(ERROR_SUCCESS), Close(0)}},
      {"DeleteKeyWithSubkeys",
       {Key(u"k\\c"), Open(u"k", kOpenLink, kBoth, ERROR_SUCCESS), Delete(ERROR_ACCESS_DENIED), Enum(0, u"c", 1),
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
       {Key(u"k\\c"), Open(u"k", kOpenLink, kBoth, ERROR_SUCCESS), Remove(u"k"), Delete(ERROR_SUCCESS), Close(0)}},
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

      // The SymbolicLinkValue query.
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
       {Key(u"t"), Link(u"l", u"t"), Build(Do::kValue, u"l", u"Other", REG_SZ, kNotBuilt),
        Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS), Query(ERROR_SUCCESS), Close(0)}},
      {"QueryOnADeletedKey",
       {Key(u"k"), Open(u"k", kOpenLink, kBoth, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Query(ERROR_KEY_DELETED),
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
        Open(u"k", 0, kBoth, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, KEY_READ, ERROR_SUCCESS), Close(0)}},
      {"RefusedDeleteOfTheUsersOwnKey",
       {Key(u"k"), Refuse(u"k", DELETE, Owner::kUser), Open(u"k", kOpenLink, kBoth, ERROR_ACCESS_DENIED),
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
        Open(u"k", kOpenLink, kBoth, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusedReadingOfTheUsersOwnKey",
       {Key(u"k"), Refuse(u"k", KEY_READ, Owner::kUser), Open(u"k", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED),
        Open(u"k", kOpenLink, kBoth, ERROR_ACCESS_DENIED), Open(u"k", kOpenLink, DELETE, ERROR_SUCCESS),
        Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusalOfALinkIsItsOwn",
       {Key(u"t"), Link(u"l", u"t"), Refuse(u"l", KEY_QUERY_VALUE, Owner::kOther),
        Open(u"l", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED), Open(u"l", 0, KEY_READ, ERROR_SUCCESS), Close(0),
        Open(u"l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0)}},
      {"RefusalOfADanglingLink",
       {Link(u"d", u"absent"), Refuse(u"d", KEY_QUERY_VALUE, Owner::kOther),
        Open(u"d", kOpenLink, KEY_READ, ERROR_ACCESS_DENIED), Open(u"d", 0, KEY_READ, ERROR_FILE_NOT_FOUND)}},
      {"RefusalOfATargetIsNotTheLinks",
       {Key(u"t"), Link(u"l", u"t"), Refuse(u"t", kBoth, Owner::kOther), Open(u"l", 0, KEY_READ, ERROR_ACCESS_DENIED),
        Open(u"l", 0, DELETE, ERROR_ACCESS_DENIED), Open(u"l", kOpenLink, kBoth, ERROR_SUCCESS), Close(0)}},

      // Link states only a hive file holds; the Wine suite runs these rows
      // (named Hive...) a second time on the same states written into the
      // prefix's user.reg before its server starts.
      {"HiveLinkWithoutItsValue",
       {Key(u"t\\c"), Hive(u"h", HiveState::kNoValue), Open(u"h\\l", kOpenLink, KEY_READ, ERROR_SUCCESS),
        Query(ERROR_FILE_NOT_FOUND), EnumFails(ERROR_NO_MORE_ITEMS), Close(0),
        Open(u"h\\l", 0, KEY_READ, ERROR_FILE_NOT_FOUND), Open(u"h\\l\\c", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"h\\l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_SUCCESS), Close(0)}},
      // No path reaches a subkey of a link without its value, even one of
      // its own; yet it is listed, and keeps the link from its delete.
      {"HiveLinkWithoutItsValueHidesItsOwnSubkey",
       {Key(u"t\\c"), Hive(u"h", HiveState::kNoValueOwnSubkey),
        Open(u"h\\l\\own", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND),
        Open(u"h\\l\\own", 0, DELETE, ERROR_FILE_NOT_FOUND), Open(u"h\\l", kOpenLink, KEY_READ, ERROR_SUCCESS, 1),
        Query(ERROR_FILE_NOT_FOUND, 1), Enum(0, u"own", 3, kNameCch, 1),
        OpenBelow(1, u"own", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND, 0), Close(0, 1),
        Open(u"h\\l", kOpenLink, DELETE, ERROR_SUCCESS), Delete(ERROR_ACCESS_DENIED), Close(0)}},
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
      // A handle that opened a link as a link: a path below it starts in
      // the link's target, an empty one names the link.
      {"OpenBelowALinkOpenedAsALinkResolvesInItsTarget",
       {Key(u"t\\own\\deep"), Link(u"l", u"t"), Open(u"l", kOpenLink, KEY_READ, ERROR_SUCCESS, 1),
        OpenBelow(1, u"own", kOpenLink, KEY_READ, ERROR_SUCCESS, 0), Enum(0, u"deep", 4), Close(0),
        OpenBelow(1, u"own\\deep", 0, DELETE, ERROR_SUCCESS, 0), Delete(ERROR_SUCCESS), Close(0),
        OpenBelow(1, u"absent", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND, 0),
        OpenBelow(1, u"", 0, KEY_READ, ERROR_SUCCESS, 0), Query(ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0), Close(0, 1), Open(u"t\\own", kOpenLink, KEY_READ, ERROR_SUCCESS), EnumFails(ERROR_NO_MORE_ITEMS),
        Close(0)}},
      {"OpenBelowADanglingOrLoopingLinkOpenedAsALink",
       {Link(u"d", u"absent"), Link(u"self", u"self"), Open(u"d", kOpenLink, KEY_READ, ERROR_SUCCESS, 1),
        OpenBelow(1, u"x", kOpenLink, KEY_READ, ERROR_FILE_NOT_FOUND, 0),
        Open(u"self", kOpenLink, KEY_READ, ERROR_SUCCESS, 2),
        OpenBelow(2, u"x", kOpenLink, KEY_READ, ERROR_INVALID_PARAMETER, 0), Close(0, 1), Close(0, 2)}},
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
  return rows;
}

// What a step did, for the failure message.
std::string Describe(std::size_t index, const Step& step) {
  static const char* const kNames[] = {"Key",     "Link", "Hive", "Deny",   "Value", "Remove", "BelowLink",
                                       "Counted", "Raw",  "Open", "Delete", "Enum",  "Query",  "Close"};
  std::string text = "step " + std::to_string(index) + ": " + kNames[static_cast<int>(step.what)];
  if (!step.path.empty()) {
    text += " ";
    for (char16_t unit : step.path.substr(0, 40)) {
      text += unit < 0x80 && unit >= 0x20 ? static_cast<char>(unit) : '?';
    }
  }
  return text + " slot " + std::to_string(step.slot);
}

bool BuildStep(const Step& step) {
  switch (step.what) {
    case Do::kKey:
      return build::Key(step.path);
    case Do::kLink:
      return build::Link(step.path, step.other, step.number);
    case Do::kHive:
      return build::HiveLink(step.path, u"l", step.hive, step.other);
    case Do::kDeny:
      return build::Deny(step.path, step.number, step.owner);
    case Do::kValue:
      return build::Value(step.path, step.other, step.number);
    case Do::kRemove:
      return build::Remove(step.path);
    case Do::kBelowLink:
      return build::CreateBelowLink(step.path, step.other);
    case Do::kCounted:
      return build::CreateCounted(step.path, step.other);
    case Do::kRaw:
      return build::CreateRaw(step.path, step.other);
    default:
      return false;
  }
}

class ContractTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override { build::Begin(GetParam().name); }
  void TearDown() override {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (open_[slot]) {
        RegCloseKey(slots_[slot]);
      }
    }
    build::End();
  }

  void Run(const Step& step) {
    HKEY& handle = slots_[step.slot];
    switch (step.what) {
      case Do::kOpen: {
        const HKEY base = step.from == From::kSlot ? slots_[step.fromSlot] : HKEY_CURRENT_USER;
        const Text path = step.from == From::kScratch ? Scratch() + u"\\" + step.path : step.path;
        ASSERT_FALSE(open_[step.slot]) << "the row opens over an open handle";
        HKEY out = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x5A5A));
        EXPECT_EQ(RegOpenKeyExW(base, Wide(path), step.number, step.access, &out), step.status);
        EXPECT_EQ(out == nullptr, step.status != ERROR_SUCCESS) << "the handle after the open";
        if (out != nullptr && step.status == ERROR_SUCCESS) {
          handle = out;
          open_[step.slot] = true;
        }
        return;
      }
      case Do::kDelete: {
        const HANDLE deleted = step.onRoot ? static_cast<HANDLE>(HKEY_CURRENT_USER) : static_cast<HANDLE>(handle);
        EXPECT_EQ(static_cast<LONG>(RtlNtStatusToDosError(NtDeleteKey(deleted))), step.status);
        return;
      }
      case Do::kEnum: {
        WCHAR buffer[kNameCch + 40];
        std::fill(std::begin(buffer), std::end(buffer), static_cast<WCHAR>(u'#'));
        DWORD size = step.number;
        FILETIME written{};
        EXPECT_EQ(RegEnumKeyExW(handle, 0, buffer, &size, nullptr, nullptr, nullptr, &written), step.status);
        EXPECT_EQ(size, step.size) << "the size after the listing";
        if (step.status == ERROR_SUCCESS && size == step.size) {
          EXPECT_TRUE(Text(reinterpret_cast<const char16_t*>(buffer), size) == step.name) << "the listed name";
          EXPECT_EQ(buffer[size], static_cast<WCHAR>(0)) << "the terminator";
        }
        if (step.status != ERROR_SUCCESS) {
          EXPECT_EQ(buffer[0], static_cast<WCHAR>(u'#')) << "a failed listing wrote a name";
        }
        return;
      }
      case Do::kQuery:
        EXPECT_EQ(RegQueryValueExW(handle, Wide(step.name), nullptr, nullptr, nullptr, nullptr), step.status);
        return;
      case Do::kClose:
        EXPECT_EQ(RegCloseKey(step.onRoot ? HKEY_CURRENT_USER : handle), step.status);
        if (!step.onRoot) {
          open_[step.slot] = false;
        }
        return;
      default:
        EXPECT_EQ(BuildStep(step) ? kBuilt : kNotBuilt, step.status) << "building the state";
        return;
    }
  }

  HKEY slots_[kSlots] = {};
  bool open_[kSlots] = {};
};

TEST_P(ContractTest, AnswersAsWine) {
  const Row& row = GetParam();
  for (std::size_t i = 0; i < row.steps.size(); ++i) {
    SCOPED_TRACE(Describe(i, row.steps[i]));
    ASSERT_NO_FATAL_FAILURE(Run(row.steps[i]));
  }
}

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

}  // namespace

std::string PrefixHives() {
  std::string text;
  for (const Row& row : Rows()) {
    for (const Step& step : row.steps) {
      if (step.what == Do::kHive) {
        text += build::PrefixHiveText(row.name, step.path, u"l", step.hive, step.other);
      }
    }
  }
  return text;
}

namespace {

std::vector<Row> RowsHere() {
  std::vector<Row> here;
  for (const Row& row : Rows()) {
    if (row.on == Registries::kEach || OnStandin()) {
      here.push_back(row);
    }
  }
  return here;
}

INSTANTIATE_TEST_SUITE_P(Rows, ContractTest, ::testing::ValuesIn(RowsHere()),
                         [](const ::testing::TestParamInfo<Row>& row) { return std::string(row.param.name); });

// RtlNtStatusToDosError, for every status the stand-in returns or a test
// injects, and a sample of others.
TEST(StatusMapping, AsWineMapsThem) {
  const struct {
    ULONG status;
    ULONG mapped;
  } rows[] = {
      {0x00000000, 0},          {0xC0000001, 31},  {0xC0000008, 6},          {0xC0000022, 5},
      {0xC000000D, 87},         {0xC0000034, 2},   {0xC000017C, 1018},       {0xC0000121, 5},
      {0xC0000017, 8},          {0xC000003A, 3},   {0x80000005, 234},        {0x8000001A, 259},
      {0xC0000023, 122},        {0xC0000033, 123}, {0xC000009A, 1450},       {0xC0000002, 1},
      {0x00000103, 997},        {0xC0000024, 6},   {0x80000001, 0x80000001}, {0xFFFFFFF9, 0xFFFFFFF9},
      {0x20000000, 0x20000000}, {0x12345678, 317}, {0xDEADBEEF, 317},        {0x10000000, 317},
      {0xD0000022, 5},          {0x80070005, 5},   {0xC0070057, 87},         {0xC0010002, 2},
      {0x00070005, 317},        {0x90000005, 317},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RtlNtStatusToDosError(static_cast<NTSTATUS>(row.status)), row.mapped) << std::hex << row.status;
  }
}

}  // namespace
}  // namespace contract
