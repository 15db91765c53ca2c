// Measures how the registry that this program runs on folds and orders key
// names, and prints what it found as the stand-in's table
// (platform/standin/names/wine_names.txt). Run under Wine 8, it is how the
// stand-in learns Wine's answers, and the Wine suite runs it again to check
// that the committed table is still Wine's (wine_names_table). From the top
// of the tree:
//
//   cmake --preset windows && cmake --build --preset windows --target measure_names
//   WINEPREFIX=<a prefix of your own> WINEDEBUG=-all wine
//     build/windows/measure/measure_names.exe > platform/standin/names/wine_names.txt
//
// derive_exceptions.cpp, beside it, then makes the stand-in's fold
// exceptions from the table.
//
// Below a volatile scratch key under HKCU, it creates one key for every code
// unit from 1 to 0xFFFF but the separator, lone surrogates among them, each
// name one unit long, in increasing order. A create that opens an existing
// key tells which units name one key, a value on each new key tells which
// unit made it, and an open by each name must then find the same key.
// Listing the scratch key gives the order of the distinct keys. A few sets
// of longer names show how whole names compare. Everything it made is
// deleted again, and it does not start where the scratch key is there
// already.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const wchar_t kScratch[] = L"Software\\regdel-measure-names";
const char kScratchShown[] = "HKEY_CURRENT_USER\\Software\\regdel-measure-names";
const wchar_t kCreator[] = L"creator";
constexpr DWORD kMaxName = 256;

// The sets of longer names, created in this order, each below a key of its
// own: prefixes, folds at different positions, units beside letters, pairs
// of surrogates, and folds the single units leave open.
const std::vector<std::vector<std::u16string>> kSets = {
    {u"a", u"ab", u"A", u"aB", u"a_", u"a[", u"a`"},
    {u"b", u"ab", u"aaa", u"B", u"AAA", u"_", u"a"},
    {u"x\u03a9", u"X\u03c9", u"\u03c9x", u"\u03a9X", u"\u03c9\u03a9", u"\u03a9\u03c9"},
    {u"a_", u"aB", u"A[", u"Ab", u"a\u00d7", u"a\u00e0", u"A\u00c0"},
    {u"\U00010400", u"\U00010428", u"\U0001E900", u"\U0001E922", u"\U0001F600"},
    {u"\xd801x", u"\xd801X", u"x\xdc00", u"X\xdc00", u"\xdc00\xd801"},
    {u"k", u"K", u"\u212a", u"\u212ak", u"kk", u"ss", u"SS", u"\u00df", u"\u1e9e"},
    {u"i", u"I", u"\u0131", u"\u0130", u"\u0130i", u"ii"},
    {u"\u01c4", u"\u01c5", u"\u01c6", u"\u03c3", u"\u03c2", u"\u03a3"},
};

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }

std::string Hex(const std::u16string& name) {
  std::string out;
  char unit[8];
  for (char16_t c : name) {
    std::snprintf(unit, sizeof unit, "%s%04X", out.empty() ? "" : ".", static_cast<unsigned>(c));
    out += unit;
  }
  return out;
}

[[noreturn]] void Fail(const char* what, LONG status) {
  std::fprintf(stderr, "measure_names: %s: status %ld\n", what, static_cast<long>(status));
  std::exit(1);
}

// The names below `key`, in the order the registry lists them.
std::vector<std::u16string> List(HKEY key) {
  std::vector<std::u16string> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kMaxName + 1];
    DWORD length = kMaxName + 1;
    const LONG status = RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      return names;
    }
    if (status != ERROR_SUCCESS) {
      Fail("listing", status);
    }
    names.emplace_back(name, name + length);
  }
}

// Deletes `name` below `parent` with its subkeys, one level of them: all the
// scratch tree holds.
void DeleteShallow(HKEY parent, const std::wstring& name) {
  HKEY key = nullptr;
  LONG status = RegOpenKeyExW(parent, name.c_str(), 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &key);
  if (status == ERROR_FILE_NOT_FOUND) {
    return;
  }
  if (status != ERROR_SUCCESS) {
    Fail("opening to delete", status);
  }
  // Last first: Wine deletes faster from the end of a listing.
  const auto children = List(key);
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    status = RegDeleteKeyW(key, Wide(*child).c_str());
    if (status != ERROR_SUCCESS) {
      Fail("deleting a subkey", status);
    }
  }
  RegCloseKey(key);
  status = RegDeleteKeyW(parent, name.c_str());
  if (status != ERROR_SUCCESS) {
    Fail("deleting", status);
  }
}

HKEY CreateVolatile(HKEY parent, const std::wstring& name, DWORD* disposition, LONG* statusOut = nullptr) {
  HKEY key = nullptr;
  const LONG status =
      RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                      KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_ENUMERATE_SUB_KEYS, nullptr, &key, disposition);
  if (statusOut != nullptr) {
    *statusOut = status;
  } else if (status != ERROR_SUCCESS) {
    Fail("creating", status);
  }
  return status == ERROR_SUCCESS ? key : nullptr;
}

void MeasureUnits(HKEY scratch) {
  DWORD disposition = 0;
  HKEY parent = CreateVolatile(scratch, L"units", &disposition);
  // For each unit, the unit whose key it opened (itself when it made one),
  // or the status of a refused create.
  std::vector<DWORD> creator(0x10000, 0);
  std::vector<LONG> refused(0x10000, ERROR_SUCCESS);
  for (DWORD unit = 1; unit <= 0xFFFF; ++unit) {
    if (unit == L'\\') {
      continue;
    }
    const wchar_t name[2] = {static_cast<wchar_t>(unit), L'\0'};
    LONG status = ERROR_SUCCESS;
    HKEY key = CreateVolatile(parent, name, &disposition, &status);
    if (key == nullptr) {
      refused[unit] = status;
      continue;
    }
    if (disposition == REG_CREATED_NEW_KEY) {
      creator[unit] = unit;
      status = RegSetValueExW(key, kCreator, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&unit), sizeof unit);
      if (status != ERROR_SUCCESS) {
        Fail("marking a key", status);
      }
    } else {
      DWORD size = sizeof creator[unit];
      status = RegQueryValueExW(key, kCreator, nullptr, nullptr, reinterpret_cast<BYTE*>(&creator[unit]), &size);
      if (status != ERROR_SUCCESS) {
        Fail("reading a key's creator", status);
      }
    }
    RegCloseKey(key);
  }

  // An open by name finds the key a create by that name found.
  for (DWORD unit = 1; unit <= 0xFFFF; ++unit) {
    if (creator[unit] == 0) {
      continue;
    }
    const wchar_t name[2] = {static_cast<wchar_t>(unit), L'\0'};
    HKEY key = nullptr;
    LONG status = RegOpenKeyExW(parent, name, 0, KEY_QUERY_VALUE, &key);
    if (status != ERROR_SUCCESS) {
      Fail("opening a key made", status);
    }
    DWORD found = 0;
    DWORD size = sizeof found;
    status = RegQueryValueExW(key, kCreator, nullptr, nullptr, reinterpret_cast<BYTE*>(&found), &size);
    if (status != ERROR_SUCCESS || found != creator[unit]) {
      Fail("an open found another key than the create", status);
    }
    RegCloseKey(key);
  }

  std::vector<std::vector<DWORD>> members(0x10000);
  for (DWORD unit = 1; unit <= 0xFFFF; ++unit) {
    if (creator[unit] != 0 && creator[unit] != unit) {
      members[creator[unit]].push_back(unit);
    }
  }
  // One line per listed key; a run of keys that nothing else opens, listed
  // in increasing order, on one line.
  const auto listed = List(parent);
  std::size_t i = 0;
  while (i < listed.size()) {
    const std::u16string& name = listed[i];
    if (name.size() != 1) {
      std::printf("unexpected %s\n", Hex(name).c_str());
      ++i;
      continue;
    }
    const DWORD unit = name[0];
    if (!members[unit].empty()) {
      std::printf("key %04lX =", static_cast<unsigned long>(unit));
      for (DWORD other : members[unit]) {
        std::printf(" %04lX", static_cast<unsigned long>(other));
      }
      std::printf("\n");
      ++i;
      continue;
    }
    std::size_t end = i + 1;
    while (end < listed.size() && listed[end].size() == 1 && listed[end][0] == unit + (end - i) &&
           members[listed[end][0]].empty()) {
      ++end;
    }
    if (end - i == 1) {
      std::printf("key %04lX\n", static_cast<unsigned long>(unit));
    } else {
      std::printf("keys %04lX-%04lX\n", static_cast<unsigned long>(unit),
                  static_cast<unsigned long>(unit + (end - i) - 1));
    }
    i = end;
  }
  for (DWORD unit = 1; unit <= 0xFFFF; ++unit) {
    if (refused[unit] != ERROR_SUCCESS) {
      std::printf("refused %04lX %ld\n", static_cast<unsigned long>(unit), static_cast<long>(refused[unit]));
    }
  }
  RegCloseKey(parent);
  DeleteShallow(scratch, L"units");
}

void MeasureSets(HKEY scratch) {
  for (std::size_t set = 0; set < kSets.size(); ++set) {
    const std::wstring setName = L"set" + std::to_wstring(set);
    DWORD disposition = 0;
    HKEY parent = CreateVolatile(scratch, setName, &disposition);
    std::printf("set");
    for (const auto& name : kSets[set]) {
      HKEY key = CreateVolatile(parent, Wide(name), &disposition);
      RegCloseKey(key);
      std::printf(" %s", Hex(name).c_str());
    }
    std::printf(" lists");
    for (const auto& name : List(parent)) {
      std::printf(" %s", Hex(name).c_str());
    }
    std::printf("\n");
    RegCloseKey(parent);
    DeleteShallow(scratch, setName);
  }
}

}  // namespace

int main() {
  DWORD disposition = 0;
  HKEY software = nullptr;
  LONG status = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_ALL_ACCESS, &software);
  if (status != ERROR_SUCCESS) {
    Fail("opening HKCU\\Software", status);
  }
  RegCloseKey(software);
  // The scratch key must be this run's own: one that is there already (an
  // interrupted run's, which goes at the next logon, being volatile, or a
  // key of the user's) is left alone, and nothing is measured.
  HKEY scratch = CreateVolatile(HKEY_CURRENT_USER, kScratch, &disposition);
  if (disposition != REG_CREATED_NEW_KEY) {
    RegCloseKey(scratch);
    std::fprintf(stderr, "measure_names: %s exists already; it measures below a key of its own\n", kScratchShown);
    return 2;
  }
  // The table's lines end in LF alone, as the committed file's do.
  _setmode(_fileno(stdout), _O_BINARY);
  std::printf(
      "# Key names as Wine's registry folds and orders them, printed by\n"
      "# measure/names/measure_names.cpp, which says how to make this file again. One line\n"
      "# per key named by one code unit (hex), in the order they are listed:\n"
      "# \"key U\", named by U alone; \"key U = V\", made as U and opened as V\n"
      "# too; \"keys U-V\", the units U to V, each alone, listed in that order.\n"
      "# \"refused U STATUS\", a name the registry refused. Then \"set A B ...\n"
      "# lists ...\", longer names (units joined by dots) made in that order\n"
      "# and the keys they made, as listed.\n");
  MeasureUnits(scratch);
  MeasureSets(scratch);
  RegCloseKey(scratch);
  status = RegDeleteKeyW(HKEY_CURRENT_USER, kScratch);
  if (status != ERROR_SUCCESS) {
    Fail("deleting the scratch key", status);
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
