// What a run of regdel must print and leave behind, worked out from the
// tree as the registry lists it before the run.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/wine/registry.h"

namespace winetest {

// The console lines, without their line end. Inline, so that they are
// ready before any other file's statics use them.
inline const std::string kFirstDeleted = "RegDeleteKey() - Key and subkey successfully deleted!";
inline const std::string kTrying = "Trying again..";
inline const std::string kOpened = "RegOpenKeyEx() - Key opened successfully!";
inline const std::string kNotFound = "RegOpenKeyEx() - Key not found!";
inline const std::string kEnumOk = "RegEnumKeyEx() is pretty fine!";
inline const std::string kEnumFailed = "RegEnumKeyEx() failed lol!";
inline const std::string kClosed = "hKey key was closed successfully!";
inline const std::string kFinalOk = "RegDeleteKey() is OK!";
inline const std::string kFinalFailed = "RegDeleteKey() failed!";
std::string FirstRefused(LONG status);
std::string OpenError(LONG status);
std::string ResultLine(int result);

struct Refused {
  std::wstring path;  // relative to HKEY_CURRENT_USER
  Refusal refusal;
};

struct Expected {
  std::vector<std::string> lines;  // the result line last
  int result = 0;
  std::optional<Key> left;  // what remains of the target
};

// `target` is the tree at `path` read back before the run (nothing when
// absent); `refusals` are the keys whose access is then restricted.
Expected ExpectedRun(const std::optional<Key>& target, const std::wstring& path, const std::vector<Refused>& refusals);

}  // namespace winetest
