// The native stand-in suites' fixture: a fresh stand-in for each test, and
// the few calls they make on it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "platform/platform.h"
#include "platform/standin/testing.h"
#include "regtree/delete_tree.h"

namespace standin_test {

class StandinTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::Reset(); }
  void TearDown() override { standin::Reset(); }

  static HKEY Open(const std::u16string& path, DWORD options = 0, REGSAM access = KEY_READ) {
    HKEY hKey = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), options, access, &hKey), ERROR_SUCCESS);
    return hKey;
  }

  // The walk's own delete of the key stored at the path: opened as a link
  // to delete it, and deleted through that handle, which it closes.
  static LONG DeleteStored(const std::u16string& path) {
    const std::size_t open = standin::OpenHandleCount();
    const LONG status = DeleteStoredKey(HKEY_CURRENT_USER, path.c_str());
    EXPECT_EQ(standin::OpenHandleCount(), open) << "the delete's handle was not closed";
    return status;
  }

  static LONG Enum(HKEY hKey, DWORD index, std::u16string& name, DWORD cch = MAX_PATH) {
    WCHAR buffer[MAX_PATH + 1] = {};
    FILETIME ft{};
    const LONG status = RegEnumKeyExW(hKey, index, buffer, &cch, nullptr, nullptr, nullptr, &ft);
    if (status == ERROR_SUCCESS) {
      EXPECT_EQ(cch, std::u16string(buffer).size());
    }
    name = buffer;
    return status;
  }
};

}  // namespace standin_test
