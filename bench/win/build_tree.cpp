// Benchmark helper for the real registry: builds the test trees under
// the target (bench/target.h, below HKCU), counts the keys below it, or
// prints its path for the scripts.
//   build_tree.exe wide N    one level of N subkeys, named 0000000 ...
//   build_tree.exe bushy N   complete 10-ary tree of N keys, named by digit
//   build_tree.exe deep N    chains of 250 keys, N in all
//   build_tree.exe count     prints the number of keys below the target
//   build_tree.exe exists    prints "present" or "absent"
//   build_tree.exe target    prints the target's path below HKCU
// Each key is created relative to its parent's open handle, in the order the
// registry lists them, so building costs about two server calls per key.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

#include "bench/target.h"

namespace {

constexpr auto kTargetChars = bench::TargetOf<wchar_t>();
const wchar_t* const kTarget = kTargetChars.data();
constexpr unsigned long kFanOut = 10;

HKEY Create(HKEY parent, const wchar_t* name) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(parent, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS) {
    std::fwprintf(stderr, L"cannot create %ls\n", name);
    std::exit(1);
  }
  return key;
}

void BuildWide(HKEY target, unsigned long keys) {
  for (unsigned long i = 0; i < keys; ++i) {
    wchar_t name[16];
    std::swprintf(name, 16, L"%07lu", i);
    RegCloseKey(Create(target, name));
  }
}

// Key i has the children 10i+1 .. 10i+10; the target is key 0.
void BuildBushy(HKEY key, unsigned long index, unsigned long total) {
  const unsigned long first = index * kFanOut + 1;
  for (unsigned long child = first; child < first + kFanOut && child < total; ++child) {
    const wchar_t name[2] = {static_cast<wchar_t>(L'0' + (child - first)), 0};
    HKEY sub = Create(key, name);
    BuildBushy(sub, child, total);
    RegCloseKey(sub);
  }
}

// Chains of kChain keys, as the native benchmark's deep shape: a head named
// by its number (four digits), then one-character names, so that the
// deepest path is the 519 characters that the walk's path buffer holds.
constexpr unsigned long kChain = 250;

void BuildDeep(HKEY target, unsigned long keys) {
  for (unsigned long chain = 0; chain * kChain < keys; ++chain) {
    wchar_t name[16];
    std::swprintf(name, 16, L"%04lu", chain);
    HKEY key = Create(target, name);
    const unsigned long length = keys - chain * kChain < kChain ? keys - chain * kChain : kChain;
    for (unsigned long i = 1; i < length; ++i) {
      HKEY sub = Create(key, L"a");
      RegCloseKey(key);
      key = sub;
    }
    RegCloseKey(key);
  }
}

unsigned long Count(HKEY key) {
  DWORD subkeys = 0;
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    return 0;
  }
  unsigned long total = subkeys;
  for (DWORD i = 0; i < subkeys; ++i) {
    wchar_t name[MAX_PATH];
    DWORD size = MAX_PATH;
    if (RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) {
      break;
    }
    HKEY sub = nullptr;
    if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
      total += Count(sub);
      RegCloseKey(sub);
    }
  }
  return total;
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  if (argc == 2 && std::wcscmp(argv[1], L"count") == 0) {
    HKEY target = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kTarget, 0, KEY_READ, &target) != ERROR_SUCCESS) {
      std::wprintf(L"absent\n");
      return 0;
    }
    std::wprintf(L"%lu\n", Count(target));
    RegCloseKey(target);
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"exists") == 0) {
    HKEY target = nullptr;
    const bool present = RegOpenKeyExW(HKEY_CURRENT_USER, kTarget, 0, KEY_READ, &target) == ERROR_SUCCESS;
    if (present) {
      RegCloseKey(target);
    }
    std::wprintf(present ? L"present\n" : L"absent\n");
    return 0;
  }
  if (argc == 2 && std::wcscmp(argv[1], L"target") == 0) {
    std::wprintf(L"%ls\n", kTarget);
    return 0;
  }
  if (argc != 3) {
    std::fwprintf(stderr, L"usage: build_tree wide|bushy|deep KEYS | count | exists | target\n");
    return 2;
  }
  const unsigned long keys = std::wcstoul(argv[2], nullptr, 10);
  HKEY target = Create(HKEY_CURRENT_USER, kTarget);
  if (std::wcscmp(argv[1], L"wide") == 0) {
    BuildWide(target, keys);
  } else if (std::wcscmp(argv[1], L"bushy") == 0) {
    BuildBushy(target, 0, keys + 1);
  } else if (std::wcscmp(argv[1], L"deep") == 0) {
    BuildDeep(target, keys);
  } else {
    std::fwprintf(stderr, L"unknown shape %ls\n", argv[1]);
    return 2;
  }
  RegCloseKey(target);
  return 0;
}
