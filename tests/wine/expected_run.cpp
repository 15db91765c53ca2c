// What a run of regdel must print and leave behind: the walk retold on the
// tree read back, with the platform's statuses as Wine returns them.
#include "tests/wine/expected_run.h"

#include <utility>

namespace winetest {
namespace {

// Capacity of the program's path buffer, terminator included.
constexpr std::size_t kPathCch = 520;
// Capacity of its name buffer: a name of this many units does not fit.
constexpr std::size_t kNameCch = 260;

// The platform refuses the delete of a key that has subkeys, and any access
// that the key's security denies, with the same status.
constexpr LONG kRefused = ERROR_ACCESS_DENIED;

struct Walk {
  const std::vector<Refused>& refusals;
  std::vector<std::string> lines;
};

bool IsRefused(const Walk& walk, const std::wstring& path, Refusal refusal) {
  for (const Refused& refused : walk.refusals) {
    // Key names compare without regard to case.
    if (refused.refusal == refusal &&
        CompareStringOrdinal(refused.path.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

// Whether the key refuses the KEY_QUERY_VALUE that the link check asks for.
bool RefusesQuery(const Walk& walk, const std::wstring& path) {
  return IsRefused(walk, path, Refusal::kUnreadable) || IsRefused(walk, path, Refusal::kUnqueryable);
}

// The walk's link check. A key that answers counts as a link when it carries
// a value of the link's name, of any type, link or not. One that refuses is
// a link when its path reaches another key or, stored there, none: a link
// whose target lets the query through (no case here refuses a target).
bool CheckedAsLink(const Walk& walk, const Key& key, const std::wstring& path) {
  if (RefusesQuery(walk, path)) {
    return !key.link.empty();
  }
  for (const Value& value : key.values) {
    if (CompareStringOrdinal(value.name.c_str(), -1, L"SymbolicLinkValue", -1, TRUE) == CSTR_EQUAL) {
      return true;
    }
  }
  return false;
}

// Only a name a null-terminated path can carry is one the walk works on.
bool Usable(const std::wstring& name) {
  return !name.empty() && name.size() < kNameCch && name.find_first_of(std::wstring(L"\0\\", 2)) == std::wstring::npos;
}

// Returns whether the key is gone; removes from `key` what is deleted.
bool Delete(Walk& walk, Key& key, const std::wstring& path) {
  if (CheckedAsLink(walk, key, path)) {
    return false;  // a link is left alone without a word
  }
  const bool undeletable = IsRefused(walk, path, Refusal::kUndeletable);
  if (key.subkeys.empty() && !undeletable) {
    walk.lines.push_back(kFirstDeleted);
    return true;
  }
  walk.lines.push_back(FirstRefused(kRefused));
  walk.lines.push_back(kTrying);
  if (RefusesQuery(walk, path)) {
    walk.lines.push_back(OpenError(kRefused));
    return false;
  }
  walk.lines.push_back(kOpened);
  walk.lines.push_back(key.subkeys.empty() ? kEnumFailed : kEnumOk);
  while (!key.subkeys.empty()) {
    Key& subkey = key.subkeys.front();
    // Separator, name and terminator must fit after the path; a level never
    // works on a path cut short, nor on a name that is not the one listed.
    if (!Usable(subkey.name) || path.size() + 1 + subkey.name.size() + 1 > kPathCch) {
      break;
    }
    if (!Delete(walk, subkey, path + L"\\" + subkey.name)) {
      break;
    }
    key.subkeys.erase(key.subkeys.begin());
  }
  walk.lines.push_back(kClosed);
  if (key.subkeys.empty() && !undeletable) {
    walk.lines.push_back(kFinalOk);
    return true;
  }
  walk.lines.push_back(kFinalFailed);
  return false;
}

}  // namespace

std::string FirstRefused(LONG status) {
  return "RegDeleteKey() - Failed to delete key and subkey! Error " + std::to_string(status) + ".";
}

std::string OpenError(LONG status) { return "RegOpenKeyEx() - Error opening key, error " + std::to_string(status); }

std::string ResultLine(int result) { return "RegDelnode() returns " + std::to_string(result); }

Expected ExpectedRun(const std::optional<Key>& target, const std::wstring& path, const std::vector<Refused>& refusals) {
  Expected expected;
  Walk walk{refusals, {}};
  if (!target) {
    walk.lines = {FirstRefused(ERROR_FILE_NOT_FOUND), kTrying, kNotFound};
    expected.result = 1;
  } else {
    Key left = *target;
    expected.result = Delete(walk, left, path) ? 1 : 0;
    if (expected.result == 0) {
      expected.left = std::move(left);
    }
  }
  expected.lines = std::move(walk.lines);
  expected.lines.push_back(ResultLine(expected.result));
  return expected;
}

}  // namespace winetest
