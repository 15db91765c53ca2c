// The stand-in folds and lists key names as Wine does: every code unit and
// the longer names of the table that measure_names.exe printed on Wine
// (platform/standin/names/wine_names.txt), and the other listing orders a
// test may ask for.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "measure/names/names_table.h"
#include "platform/platform.h"
#include "platform/standin/testing.h"

namespace {

using winenames::NamesTable;

const std::u16string kParent = u"T";

std::string Hex(const std::u16string& name) {
  std::string out;
  for (char16_t c : name) {
    char unit[8];
    std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : ".", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

NamesTable ReadTable() {
  std::ifstream in(REGDEL_WINE_NAMES);
  EXPECT_TRUE(in) << "cannot read " << REGDEL_WINE_NAMES;
  NamesTable table = winenames::ReadNamesTable(in);
  for (const std::string& line : table.other) {
    ADD_FAILURE() << "a line the stand-in does not model: " << line;
  }
  return table;
}

// The names below the parent, as listed.
std::vector<std::u16string> Listed() {
  std::vector<std::u16string> names;
  for (const auto& path : standin::ListTree(HKEY_CURRENT_USER, kParent)) {
    names.push_back(path.substr(kParent.size() + 1));
  }
  return names;
}

// The names as RegEnumKeyExW lists them, index after index.
std::vector<std::u16string> Enumerated() {
  std::vector<std::u16string> names;
  HKEY hKey = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kParent.c_str(), 0, KEY_READ, &hKey), ERROR_SUCCESS);
  for (DWORD index = 0;; ++index) {
    WCHAR name[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH + 1;
    if (RegEnumKeyExW(hKey, index, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    names.emplace_back(name, size);
  }
  EXPECT_EQ(RegCloseKey(hKey), ERROR_SUCCESS);
  return names;
}

void Make(const std::vector<std::u16string>& names) {
  for (const auto& name : names) {
    std::u16string path = kParent;
    path += u'\\';
    path += name;
    ASSERT_TRUE(standin::CreateKey(HKEY_CURRENT_USER, path)) << Hex(name);
  }
}

// Where two listings part, if they do.
std::string FirstDifference(const std::vector<std::u16string>& listed, const std::vector<std::u16string>& expected) {
  for (std::size_t i = 0; i < listed.size() || i < expected.size(); ++i) {
    if (i == listed.size() || i == expected.size() || listed[i] != expected[i]) {
      return "at index " + std::to_string(i) + ": listed " + (i < listed.size() ? Hex(listed[i]) : "nothing") +
             ", Wine lists " + (i < expected.size() ? Hex(expected[i]) : "nothing");
    }
  }
  return "";
}

class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::Reset(); }
  void TearDown() override { standin::Reset(); }
};

// Made in increasing order, one key per unit of the table: each key keeps
// the name of the unit that made it, the others open it, and the keys are
// listed as Wine lists them.
TEST_F(NamesTest, EveryUnitFoldsAndListsAsOnWine) {
  const NamesTable table = ReadTable();
  ASSERT_FALSE(table.keys.empty());
  std::vector<std::u16string> expected;
  for (const auto& members : table.keys) {
    expected.push_back(members.front());
    for (const auto& member : members) {
      EXPECT_EQ(standin::FoldName(member), standin::FoldName(members.front()))
          << Hex(member) << " opens the key of " << Hex(members.front()) << " on Wine";
    }
  }
  for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
    if (unit != u'\\') {
      Make({std::u16string(1, static_cast<char16_t>(unit))});
    }
  }
  EXPECT_EQ(FirstDifference(Listed(), expected), "");
}

TEST_F(NamesTest, LongerNamesFoldAndListAsOnWine) {
  const NamesTable table = ReadTable();
  ASSERT_FALSE(table.sets.empty());
  for (const auto& set : table.sets) {
    standin::Reset();
    Make(set.made);
    EXPECT_EQ(FirstDifference(Listed(), set.listed), "") << "the set made of " << Hex(set.made.front()) << " ...";
  }
}

// The orders a test may ask for, which the platform leaves open.
struct OrderRow {
  const char* what = "";
  std::vector<std::u16string> made;
  standin::ListingOrder order = standin::ListingOrder::kWine;
  std::vector<std::u16string> listed;
};

const OrderRow kOrderRows[] = {
    {"Wine's: folded to lower case",
     {u"a", u"_x", u"B", u"[x"},
     standin::ListingOrder::kWine,
     {u"[x", u"_x", u"a", u"B"}},
    {"as if upper-cased", {u"a", u"_x", u"B", u"[x"}, standin::ListingOrder::kUpperCase, {u"a", u"B", u"[x", u"_x"}},
    {"Wine's reversed", {u"a", u"_x", u"B", u"[x"}, standin::ListingOrder::kReversed, {u"B", u"a", u"_x", u"[x"}},
    {"Wine's, beyond ASCII",
     {u"\u00e0", u"\u00df", u"\u00d7", u"\u03a9", u"\u01c5", u"\u01c4"},
     standin::ListingOrder::kWine,
     {u"\u00d7", u"\u00df", u"\u00e0", u"\u01c5", u"\u01c4", u"\u03a9"}},
    // Upper-cased, U+01C5 and U+01C4 are one unit: the folded names keep
    // them apart, in Wine's order.
    {"upper-cased, beyond ASCII",
     {u"\u00e0", u"\u00df", u"\u00d7", u"\u03a9", u"\u01c5", u"\u01c4"},
     standin::ListingOrder::kUpperCase,
     {u"\u00e0", u"\u00d7", u"\u00df", u"\u01c5", u"\u01c4", u"\u03a9"}},
    {"upper-cased, a prefix first", {u"ab", u"A", u"a_"}, standin::ListingOrder::kUpperCase, {u"A", u"ab", u"a_"}},
};

TEST_F(NamesTest, ListsInTheOrderAsked) {
  for (const OrderRow& row : kOrderRows) {
    SCOPED_TRACE(row.what);
    standin::Reset();
    standin::SetListingOrder(row.order);
    Make(row.made);
    EXPECT_EQ(FirstDifference(Listed(), row.listed), "");
    EXPECT_EQ(FirstDifference(Enumerated(), row.listed), "");
  }
}

// An order asked for applies to the keys already there, and to keys below
// them made later; a reset lists in Wine's order again.
TEST_F(NamesTest, OrderAppliesToTheTreeThereAndResetRestoresWines) {
  Make({u"a", u"_x", u"B", u"[x", u"a\\y", u"a\\_y"});
  standin::SetListingOrder(standin::ListingOrder::kUpperCase);
  Make({u"a\\Z"});
  EXPECT_EQ(FirstDifference(Listed(), {u"a", u"a\\y", u"a\\Z", u"a\\_y", u"B", u"[x", u"_x"}), "");
  standin::SetListingOrder(standin::ListingOrder::kReversed);
  EXPECT_EQ(FirstDifference(Listed(), {u"B", u"a", u"a\\Z", u"a\\y", u"a\\_y", u"_x", u"[x"}), "");
  standin::Reset();
  Make({u"a", u"_x"});
  EXPECT_EQ(FirstDifference(Listed(), {u"_x", u"a"}), "");
}

}  // namespace
