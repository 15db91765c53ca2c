// The console lines of regdel, without their line ends, as every suite
// expects them. The stand-in suites and the Wine suite share them. Where a
// run's lines part from the expected ones is reported by the helpers in
// tests/support/walker.h.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace support {

// Inline, so that they are ready before any other file's statics use them.
inline const std::string kFirstDeleted = "RegDeleteKey() - Key and subkey successfully deleted!";
inline const std::string kTrying = "Trying again..";
inline const std::string kOpened = "RegOpenKeyEx() - Key opened successfully!";
inline const std::string kNotFound = "RegOpenKeyEx() - Key not found!";
inline const std::string kEnumOk = "RegEnumKeyEx() is pretty fine!";
inline const std::string kEnumFailed = "RegEnumKeyEx() failed lol!";
inline const std::string kClosed = "hKey key was closed successfully!";
inline const std::string kCloseFailed = "Failed to close hKey key!";
inline const std::string kFinalOk = "RegDeleteKey() is OK!";
inline const std::string kFinalFailed = "RegDeleteKey() failed!";
inline const std::string kResultPrefix = "RegDelnode() returns ";

// The numbers are the statuses as signed decimals, as the program prints
// them.
inline std::string FirstRefused(long status) {
  return "RegDeleteKey() - Failed to delete key and subkey! Error " + std::to_string(status) + ".";
}

inline std::string OpenError(long status) {
  return "RegOpenKeyEx() - Error opening key, error " + std::to_string(status);
}

inline std::string ResultLine(int result) { return kResultPrefix + std::to_string(result); }

// Lines of a level whose first delete is refused with `status` and that
// then opens and lists at least one subkey.
inline std::vector<std::string> Entered(long status = ERROR_ACCESS_DENIED) {
  return {FirstRefused(status), kTrying, kOpened, kEnumOk};
}

inline void Append(std::vector<std::string>& lines, const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
}

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) {
    Append(lines, part);
  }
  return lines;
}

}  // namespace support
