// Benchmark helper for the real registry: what naming a key by its full
// path costs against its depth. Builds a chain of 250 one-character names,
// as long as a chain of the benchmark's deep shape, then times the open that the walk
// makes for a level (as a link, for DELETE and reading) and its close, once
// naming the key by its full path from HKCU, as the walk does, and once by
// its one name under its parent's handle, as the peers do.
//   open_depth.exe [N]   N opens at each depth (default 2000); prints a
//                        Markdown table.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "bench/target.h"
#include "bench/win/clock.h"
#include "regtree/walk_facts.h"

namespace {

// A scratch key beside the target, named after it (bench/target.h).
constexpr auto kScratchChars = bench::TargetWith<wchar_t>("OpenDepth");
const wchar_t* const kScratch = kScratchChars.data();
constexpr int kChain = 250;
// Levels of the chain timed.
constexpr int kDepths[] = {1, 10, 50, 100, 150, 200, 250};

// µs per open and close of `name` under `root`, as the walk opens a level.
double TimeOpen(HKEY root, const wchar_t* name, int n, int* failed) {
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, name, REG_OPTION_OPEN_LINK, kLevelAccess, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    } else {
      ++*failed;
    }
  }
  return (Now() - start) / n * 1e6;
}

}  // namespace

int wmain(int argc, WCHAR* argv[], WCHAR* /*envp*/[]) {
  const int n = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 2000;
  // The chain, and where each level's path ends in it.
  wchar_t path[600];
  std::swprintf(path, 600, L"%ls", kScratch);
  size_t ends[kChain + 1];
  ends[0] = std::wcslen(path);
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  for (int depth = 1; depth <= kChain; ++depth) {
    HKEY child = nullptr;
    RegCreateKeyExW(key, L"a", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    RegCloseKey(key);
    key = child;
    std::wcscat(path, L"\\a");
    ends[depth] = std::wcslen(path);
  }
  RegCloseKey(key);

  int failed = 0;
  // Warm up: the first opens of a run cost more.
  TimeOpen(HKEY_CURRENT_USER, kScratch, n, &failed);
  std::printf("| names below HKCU | path (characters) | µs, by full path | µs, by one name under its parent |\n");
  std::printf("|---:|---:|---:|---:|\n");
  for (const int depth : kDepths) {
    wchar_t full[600];
    std::wcsncpy(full, path, ends[depth]);
    full[ends[depth]] = L'\0';
    const double byPath = TimeOpen(HKEY_CURRENT_USER, full, n, &failed);
    wchar_t parentPath[600];
    std::wcsncpy(parentPath, path, ends[depth - 1]);
    parentPath[ends[depth - 1]] = L'\0';
    HKEY parent = nullptr;
    RegOpenKeyExW(HKEY_CURRENT_USER, parentPath, 0, KEY_READ, &parent);
    const double byName = TimeOpen(parent, L"a", n, &failed);
    RegCloseKey(parent);
    // Software and the scratch key are two names of the path.
    std::printf("| %d | %u | %.1f | %.1f |\n", depth + 2, static_cast<unsigned>(ends[depth]), byPath, byName);
  }
  RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
  if (failed != 0) {
    std::fprintf(stderr, "%d opens failed\n", failed);
    return 1;
  }
  return 0;
}
