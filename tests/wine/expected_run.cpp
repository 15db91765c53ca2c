// What a run of regdel must print and leave behind: the walk retold on the
// tree read back, with the platform's statuses as Wine returns them.
#include "tests/wine/expected_run.h"

#include <utility>

namespace winetest {
namespace {

// Capacity of the program's path buffer, terminator included.
constexpr std::size_t kPathCch = 520;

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

// Returns whether the key is gone; removes from `key` what is deleted.
bool Delete(Walk& walk, Key& key, const std::wstring& path) {
  if (!key.link.empty()) {
    return false;  // a link is left alone without a word
  }
  const bool undeletable = IsRefused(walk, path, Refusal::kUndeletable);
  if (key.subkeys.empty() && !undeletable) {
    walk.lines.push_back(kFirstDeleted);
    return true;
  }
  walk.lines.push_back(FirstRefused(kRefused));
  walk.lines.push_back(kTrying);
  if (IsRefused(walk, path, Refusal::kUnreadable)) {
    walk.lines.push_back(OpenError(kRefused));
    return false;
  }
  walk.lines.push_back(kOpened);
  walk.lines.push_back(key.subkeys.empty() ? kEnumFailed : kEnumOk);
  while (!key.subkeys.empty()) {
    Key& subkey = key.subkeys.front();
    // Separator, name and terminator must fit after the path; a level never
    // works on a path cut short.
    if (path.size() + 1 + subkey.name.size() + 1 > kPathCch) {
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
