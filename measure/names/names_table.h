// Reads the table of Wine's answers on key names (wine_names.txt, as
// measure_names.exe prints it), for the stand-in's test of its names and for
// the program that derives the stand-in's fold exceptions from it.
#pragma once

#include <cstddef>
#include <exception>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

namespace winenames {

struct NamesTable {
  // Each key named by one unit, as the one-unit names that name it (the
  // first made it), in listing order.
  std::vector<std::vector<std::u16string>> keys;
  // Longer names made in order, and the keys they made, as listed.
  struct Set {
    std::vector<std::u16string> made;
    std::vector<std::u16string> listed;
  };
  std::vector<Set> sets;
  // Lines the reader does not understand, or a name the registry refused:
  // the caller says what they mean to it.
  std::vector<std::string> other;
};

// "0061.0062" is u"ab"; false for anything else than units of 1 to FFFF.
inline bool ParseName(const std::string& text, std::u16string& name) {
  name.clear();
  std::istringstream in(text);
  for (std::string unit; std::getline(in, unit, '.');) {
    std::size_t used = 0;
    unsigned long value = 0;
    try {
      value = std::stoul(unit, &used, 16);
    } catch (const std::exception&) {
      return false;
    }
    if (used != unit.size() || value == 0 || value > 0xFFFF) {
      return false;
    }
    name += static_cast<char16_t>(value);
  }
  return !name.empty();
}

inline NamesTable ReadNamesTable(std::istream& in) {
  NamesTable table;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    std::u16string first;
    std::u16string last;
    std::string range;
    bool understood = true;
    if (kind == "keys") {
      words >> range;
      const auto dash = range.find('-');
      understood = dash != std::string::npos && ParseName(range.substr(0, dash), first) &&
                   ParseName(range.substr(dash + 1), last) && first.size() == 1 && last.size() == 1;
      for (char32_t unit = first[0]; understood && unit <= last[0]; ++unit) {
        table.keys.push_back({std::u16string(1, static_cast<char16_t>(unit))});
      }
    } else if (kind == "key") {
      std::vector<std::u16string> members;
      for (std::string word; understood && words >> word;) {
        std::u16string name;
        understood = word == "=" || (ParseName(word, name) && name.size() == 1);
        if (word != "=") {
          members.push_back(name);
        }
      }
      table.keys.push_back(members);
    } else if (kind == "set") {
      NamesTable::Set set;
      auto* names = &set.made;
      for (std::string word; understood && words >> word;) {
        std::u16string name;
        if (word == "lists") {
          names = &set.listed;
        } else if ((understood = ParseName(word, name))) {
          names->push_back(name);
        }
      }
      table.sets.push_back(set);
    } else {
      understood = kind.empty() || kind[0] == '#';
    }
    if (!understood) {
      table.other.push_back(line);
    }
  }
  return table;
}

}  // namespace winenames
