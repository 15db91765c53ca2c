// Timing peer for the Wine benchmark only: deletes the target
// (bench/target.h) with the platform's own RegDeleteTreeW, in one call, and
// prints one line. Not part of the product and never used by it.
#include <windows.h>

#include <cwchar>

#include "bench/target.h"

int wmain() {
  constexpr auto kTarget = bench::TargetOf<wchar_t>();
  const wchar_t* const target = kTarget.data();
  const LONG status = RegDeleteTreeW(HKEY_CURRENT_USER, target);
  // Should the key itself be left, remove it too, as regdel does.
  HKEY left = nullptr;
  const bool remains = RegOpenKeyExW(HKEY_CURRENT_USER, target, 0, KEY_READ, &left) == ERROR_SUCCESS;
  if (remains) {
    RegCloseKey(left);
    RegDeleteKeyW(HKEY_CURRENT_USER, target);
  }
  std::wprintf(L"RegDeleteTreeW() returns %ld%ls\n", static_cast<long>(status), remains ? L", key left" : L"");
  return 0;
}
