// Benchmark helper for the real registry: the cost of each step regdel
// makes per key, timed in a loop on scratch keys, so that a run's time can
// be split into leaves, the own calls of keys with subkeys, enumerations,
// deletes by path and console lines.
// Each step makes the calls the walk makes for it, in the same order.
//   op_cost.exe [N]   N repetitions of each step (default 2000); the table
//                     goes to stderr, the timed lines to stdout (the sink).
#include "platform/platform.h"
#include "regtree/delete_tree.h"
#include "regtree/walk_facts.h"

#include <cstdio>
#include <cwchar>

#include "bench/target.h"
#include "bench/win/clock.h"

namespace {

// Scratch keys beside the target, named after it (bench/target.h).
constexpr auto kScratchChars = bench::TargetWith<wchar_t>("OpCost");
constexpr auto kChildChars = bench::TargetWith<wchar_t>("OpCost\\child");
// Parent of the leaves that the successful delete removes, one per repetition.
constexpr auto kLeavesChars = bench::TargetWith<wchar_t>("OpCost\\leaves");
const wchar_t* const kScratch = kScratchChars.data();
const wchar_t* const kChild = kChildChars.data();
const wchar_t* const kLeaves = kLeavesChars.data();

// The flush is timed with the steps, so that a line's cost includes its share
// of the block's writes.
template <typename Step>
void Time(const char* name, int n, Step step) {
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    step(i);
  }
  std::fflush(stdout);
  const double seconds = Now() - start;
  std::fprintf(stderr, "| %s | %.1f |\n", name, seconds / n * 1e6);
}

void MakeKey(const wchar_t* path) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
}

void LeafPath(int i, wchar_t (&path)[MAX_PATH]) { std::swprintf(path, MAX_PATH, L"%ls\\%07d", kLeaves, i); }

}  // namespace

int wmain(int argc, WCHAR* argv[], WCHAR* /*envp*/[]) {
  const int n = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 2000;
  // A console's host is up and answering before anything is timed.
  std::wprintf(L"timing %d repetitions of each step\n", n);
  std::fflush(stdout);
  MakeKey(kChild);
  for (int i = 0; i < n; ++i) {
    wchar_t path[MAX_PATH];
    LeafPath(i, path);
    MakeKey(path);
  }

  // The level's own handle, as the walk opens it.
  const auto openLevel = [](const wchar_t* path, HKEY* key) {
    return RegOpenKeyExW(HKEY_CURRENT_USER, path, REG_OPTION_OPEN_LINK, kLevelAccess, key);
  };
  int deleted = 0;
  Time("a leaf: open as link for DELETE and reading, NtDeleteKey, close", n, [&](int i) {
    wchar_t path[MAX_PATH];
    LeafPath(i, path);
    HKEY key = nullptr;
    if (openLevel(path, &key) == ERROR_SUCCESS) {
      deleted += RtlNtStatusToDosError(NtDeleteKey(key)) == ERROR_SUCCESS ? 1 : 0;
      RegCloseKey(key);
    }
  });
  Time(
      "a key with subkeys, but for its listing: open as link for DELETE and reading, NtDeleteKey (refused), "
      "query the link value, NtDeleteKey, close",
      n, [&](int) {
        HKEY key = nullptr;
        if (openLevel(kScratch, &key) == ERROR_SUCCESS) {
          RtlNtStatusToDosError(NtDeleteKey(key));
          RegQueryValueExW(key, kLinkValueName, nullptr, nullptr, nullptr, nullptr);
          RtlNtStatusToDosError(NtDeleteKey(key));  // refused too: the key keeps its subkey
          RegCloseKey(key);
        }
      });
  Time(
      "a delete by path, where a subkey stayed or a key refuses one right: open as link for DELETE, NtDeleteKey, "
      "close",
      n, [](int) { DeleteStoredKey(HKEY_CURRENT_USER, kScratch); });
  HKEY parent = nullptr;
  RegOpenKeyExW(HKEY_CURRENT_USER, kScratch, REG_OPTION_OPEN_LINK, kListingAccess, &parent);
  Time("RegEnumKeyExW index 0", n, [parent](int) {
    wchar_t name[kNameCch];
    DWORD size = kNameCch;
    FILETIME written;
    RegEnumKeyExW(parent, 0, name, &size, nullptr, nullptr, nullptr, &written);
  });
  RegCloseKey(parent);
  Time("wprintf of one line, stdout as the runtime left it", n,
       [](int) { std::wprintf(L"RegDeleteKey() - Key and subkey successfully deleted!\n"); });
  static char buffer[64 * 1024];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  Time("wprintf of one line, stdout in a 64 KiB block", n,
       [](int) { std::wprintf(L"RegDeleteKey() - Key and subkey successfully deleted!\n"); });

  DeleteStoredKey(HKEY_CURRENT_USER, kLeaves);
  DeleteStoredKey(HKEY_CURRENT_USER, kChild);
  DeleteStoredKey(HKEY_CURRENT_USER, kScratch);
  if (deleted != n) {
    std::fprintf(stderr, "only %d of %d leaves were deleted\n", deleted, n);
    return 1;
  }
  return 0;
}
