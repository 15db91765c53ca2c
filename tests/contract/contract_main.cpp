// The contract's entry on Windows. It runs GoogleTest; given
// --prefix-hives, it prints the text of the rows' hive states for the
// prefix's user.reg, which the Wine suite's prefix script writes there
// before the server starts; given --hive-probe, it says whether this
// platform loads the hive files that the rows of HiveFileTest take, which
// runtests.cmd asks before it runs them. The rows run only where their
// scratch key is absent, since they remove it after each row.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/contract/builder.h"
#include "tests/real_registry/hive.h"
#include "tests/real_registry/keys.h"

namespace {

// Where the probe loads its hive, below HKEY_CURRENT_USER.
const wchar_t kProbeMount[] = L"Software\\regdel-hive-probe";

// Loads an empty hive file in the format the rows use at the probe's mount
// point, which must be absent, and unloads it. Exit code 0 where it loads,
// 3 where the user lacks the privileges, 4 where the file cannot be written
// or the platform refuses it, 2 where the probe cannot start or leaves its
// hive behind; one line says which.
int HiveProbe() {
  if (const std::string present = realreg::FirstNotAbsent({kProbeMount}); !present.empty()) {
    std::printf("%s: the hive probe loads its hive there, so it does not start\n", present.c_str());
    return 2;
  }
  const LONG loaded = realreg::LoadHiveText(kProbeMount, realreg::HiveText("[] 0\n"));
  if (loaded == ERROR_PRIVILEGE_NOT_HELD) {
    std::printf("loading a hive file takes SeRestorePrivilege and SeBackupPrivilege, which this user does not hold\n");
    return 3;
  }
  if (loaded != ERROR_SUCCESS) {
    std::printf("no hive file in Wine's text format loads here: writing it or RegLoadKeyW gave status %ld\n",
                static_cast<long>(loaded));
    return 4;
  }
  const LONG unloaded = RegUnLoadKeyW(HKEY_CURRENT_USER, kProbeMount);
  const std::string left = realreg::FirstNotAbsent({kProbeMount});
  if (unloaded != ERROR_SUCCESS || !left.empty()) {
    std::printf("the probe's hive stays loaded (RegUnLoadKeyW's status %ld): %s\n", static_cast<long>(unloaded),
                left.c_str());
    return 2;
  }
  std::printf("this platform loads a hive file in Wine's text format\n");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--prefix-hives") == 0) {
    std::fputs(contract::PrefixHives().c_str(), stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--hive-probe") == 0) {
    return HiveProbe();
  }
  ::testing::InitGoogleTest(&argc, argv);
  const contract::Text& scratch = contract::Scratch();
  if (const std::string present = realreg::FirstNotAbsent({std::wstring(scratch.begin(), scratch.end())});
      !present.empty()) {
    std::printf("%s: the contract removes its scratch key after each row, so it runs no row while it is there\n",
                present.c_str());
    return 2;
  }
  return RUN_ALL_TESTS();
}
