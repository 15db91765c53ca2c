// Writes the cases of the release's self-test (selftest.cmd) into a folder,
// from the shared table of walk cases, so that the lines a user's regdel.exe
// is held to are the ones the suites pin. For each case: NAME.tree, the keys
// and values that reg add makes; NAME.listing, what reg query /s then shows
// below the target; NAME.expected, regdel's lines with their CR LF ends; and
// cases.txt, the names in the order they run (the order given).
// Usage: selftest_cases FOLDER CASE...
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/walk_cases.h"

namespace {

const std::string kTarget = support::TargetPath<std::string>();
// How reg query shows a path below HKEY_CURRENT_USER.
const std::string kShownRoot = "HKEY_CURRENT_USER\\";

[[noreturn]] void Refuse(const std::string& why) {
  std::fprintf(stderr, "selftest_cases: %s\n", why.c_str());
  std::exit(1);
}

// Letters and digits only: no quoting in a batch file or in reg's
// arguments, and the same order under every registry's folding.
std::string Plain(const std::u16string& text, bool path, const char* caseName) {
  std::string plain;
  for (const char16_t unit : text) {
    const bool allowed =
        (unit < 0x80 && std::isalnum(static_cast<unsigned char>(unit)) != 0) || (path && unit == u'\\');
    if (!allowed) {
      Refuse(std::string(caseName) + ": a name or text that is not plain ASCII letters and digits");
    }
    plain += static_cast<char>(unit);
  }
  return plain;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t end; (end = path.find('\\', begin)) != std::string::npos; begin = end + 1) {
    parts.push_back(path.substr(begin, end - begin));
  }
  parts.push_back(path.substr(begin));
  return parts;
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The order reg query /s shows keys in: each key before its subkeys, and
// siblings as the registry lists them, by name without regard to case.
bool ListedBefore(const std::string& a, const std::string& b) {
  const auto pa = Components(a);
  const auto pb = Components(b);
  return std::lexicographical_compare(pa.begin(), pa.end(), pb.begin(), pb.end(),
                                      [](const std::string& x, const std::string& y) { return Lower(x) < Lower(y); });
}

struct Value {
  std::string name;
  std::string type;
  std::string data;   // as reg add takes it
  std::string shown;  // as reg query shows it
};

void Write(const std::string& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) {
    out << line << "\r\n";
  }
  if (!out.flush()) {
    Refuse("cannot write " + file);
  }
}

void WriteCase(const std::string& folder, const support::WalkCase& row) {
  const support::TreePlan& plan = row.tree;
  if (!plan.links.empty() || !plan.linkValued.empty() || !plan.Refusals().empty() || !row.path.empty() ||
      row.end.result != TRUE || row.end.left.has_value()) {
    Refuse(std::string(row.name) + ": not a plain tree that regdel deletes whole");
  }

  // Every key the plan makes, parents included, and each key's values in the
  // order they are set.
  std::map<std::string, std::vector<Value>> keys;
  std::vector<std::string> tree;
  const auto addKey = [&](const std::string& path) {
    if (!support::AtOrBelow(path, kTarget)) {
      Refuse(std::string(row.name) + ": a key outside the target");
    }
    for (std::size_t end = path.find('\\', kTarget.size() + 1); end != std::string::npos;
         end = path.find('\\', end + 1)) {
      keys[path.substr(0, end)];
    }
    keys[path];
  };
  for (const auto& key : plan.keys) {
    const std::string path = Plain(key, true, row.name);
    addKey(path);
    tree.push_back(path);
  }
  for (const auto& set : plan.values) {
    const std::string path = Plain(set.path, true, row.name);
    Value value{Plain(set.name, false, row.name), "", "", ""};
    if (value.name.empty()) {
      Refuse(std::string(row.name) + ": a default value, which reg query names in the user's language");
    }
    if (set.type == REG_SZ) {
      value.type = "REG_SZ";
      value.data = value.shown = Plain(set.text, false, row.name);
    } else if (set.type == REG_DWORD && set.number < 10) {
      // One digit: the same in decimal and hex, whatever case reg prints.
      value.type = "REG_DWORD";
      value.data = std::to_string(set.number);
      value.shown = "0x" + value.data;
    } else {
      Refuse(std::string(row.name) + ": a value other than a string or a one-digit number");
    }
    addKey(path);
    keys[path].push_back(value);
    tree.push_back(path + "|" + value.name + "|" + value.type + "|" + value.data);
  }
  // The target's own line is left out, as selftest.cmd leaves it out of
  // what reg query shows: it names the key queried, not one found below it.
  std::vector<std::string> order;
  order.reserve(keys.size());
  for (const auto& entry : keys) {
    order.push_back(entry.first);
  }
  std::sort(order.begin(), order.end(), ListedBefore);
  std::vector<std::string> listing;
  for (const auto& path : order) {
    if (path != kTarget) {
      listing.push_back(kShownRoot + path);
    }
    for (const auto& value : keys[path]) {
      listing.push_back("    " + value.name + "    " + value.type + "    " + value.shown);
    }
  }

  std::vector<std::string> lines = row.lines;
  lines.push_back(support::ResultLine(row.end.result));

  Write(folder + "/" + row.name + ".tree", tree);
  Write(folder + "/" + row.name + ".listing", listing);
  Write(folder + "/" + row.name + ".expected", lines);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    Refuse("usage: selftest_cases FOLDER CASE...");
  }
  const std::string folder = argv[1];
  const std::vector<support::WalkCase> table = support::ShapeCases();
  std::vector<std::string> names;
  for (int i = 2; i < argc; ++i) {
    const std::string name = argv[i];
    const auto row =
        std::find_if(table.begin(), table.end(), [&](const support::WalkCase& c) { return c.name == name; });
    if (row == table.end()) {
      Refuse("no shared case named " + name);
    }
    WriteCase(folder, *row);
    names.push_back(name);
  }
  Write(folder + "/cases.txt", names);
  return 0;
}
