// The Wine suite's fixture: empties the keys the suite uses, builds a
// case's tree plan beside the sentinels and the keys outside, runs regdel
// (or RegDelnode on the case's own path) as a child process, and checks its
// lines, result, exit code, and what is left inside and outside the target,
// against the case and against the walk predicted on the tree read back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/walk_cases.h"
#include "tests/wine/registry.h"

namespace winetest {

// The target as the Wine suite names it.
extern const std::wstring kTarget;

// Everything under HKCU\Software but the target and Wine's own key, as tree
// lines.
std::vector<std::string> Outside();

// Every key the suite builds, below HKEY_CURRENT_USER: the target, the
// sentinels, the keys outside and where a link leads to nothing. The suite
// starts only where none of them is there (main.cpp), so that what it
// removes is its own.
std::vector<std::wstring> SuiteKeys();

// Removes every key of SuiteKeys().
void RemoveAll();

// A link under the target whose value another process sets and deletes in
// turn throughout the run.
struct Toggle {
  std::wstring link;
  std::wstring leadsTo;  // below HKEY_CURRENT_USER
};

class RegdelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Builds the case's tree, runs the program (with `arguments`, and while
  // `toggle` toggles, if given) and checks everything it did.
  void Check(const support::WalkCase& test, const std::wstring& arguments = L"", const Toggle* toggle = nullptr);

 private:
  void RestoreSecurity();

  std::vector<SavedSecurity> saved_;
};

class SharedCaseTest : public RegdelTest, public ::testing::WithParamInterface<support::WalkCase> {};

std::string CaseName(const ::testing::TestParamInfo<support::WalkCase>& info);

}  // namespace winetest

namespace support {
// GoogleTest prints a case by its name.
void PrintTo(const WalkCase& test, std::ostream* out);
}  // namespace support
