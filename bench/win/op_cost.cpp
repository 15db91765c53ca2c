// Benchmark helper for the real registry: the cost of each step regdel
// makes per key, timed in a loop on a scratch key, so that a run's time can
// be split into link checks, deletes, enumerations and console lines.
//   op_cost.exe [N]   N repetitions of each step (default 2000); the table
//                     goes to stderr, the timed lines to stdout (the sink).
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const wchar_t* const kScratch = L"Software\\TestDirOpCost";
const wchar_t* const kChild = L"Software\\TestDirOpCost\\child";

double Now() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

template <typename Step>
void Time(const char* name, int n, Step step) {
  const double start = Now();
  for (int i = 0; i < n; ++i) {
    step();
  }
  const double seconds = Now() - start;
  std::fprintf(stderr, "| %s | %.1f |\n", name, seconds / n * 1e6);
}

void MakeKey(const wchar_t* path) {
  HKEY key = nullptr;
  RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  RegCloseKey(key);
}

}  // namespace

int wmain(int argc, wchar_t* argv[]) {
  const int n = argc > 1 ? static_cast<int>(std::wcstol(argv[1], nullptr, 10)) : 2000;
  MakeKey(kChild);

  Time("link check (open link, query SymbolicLinkValue, close)", n, [] {
    HKEY link = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kChild, REG_OPTION_OPEN_LINK, KEY_QUERY_VALUE, &link) == ERROR_SUCCESS) {
      DWORD type = REG_NONE;
      RegQueryValueExW(link, L"SymbolicLinkValue", nullptr, &type, nullptr, nullptr);
      RegCloseKey(link);
    }
  });
  Time("RegDeleteKeyW refused (key has a subkey)", n, [] { RegDeleteKeyW(HKEY_CURRENT_USER, kScratch); });
  Time("RegOpenKeyExW KEY_READ + RegCloseKey", n, [] {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
    }
  });
  HKEY parent = nullptr;
  RegOpenKeyExW(HKEY_CURRENT_USER, kScratch, 0, KEY_READ, &parent);
  Time("RegEnumKeyExW index 0", n, [parent] {
    wchar_t name[MAX_PATH];
    DWORD size = MAX_PATH;
    FILETIME written;
    RegEnumKeyExW(parent, 0, name, &size, nullptr, nullptr, nullptr, &written);
  });
  RegCloseKey(parent);
  Time("create a leaf and delete it (RegCreateKeyExW, RegCloseKey, RegDeleteKeyW)", n, [] {
    MakeKey(L"Software\\TestDirOpCost\\leaf");
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\TestDirOpCost\\leaf");
  });
  Time("wprintf of one line, stdout as the runtime left it", n,
       [] { std::wprintf(L"RegDeleteKey() - Key and subkey successfully deleted!\n"); });
  std::fflush(stdout);
  static char buffer[64 * 1024];
  setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
  Time("wprintf of one line, stdout in a 64 KiB block", n,
       [] { std::wprintf(L"RegDeleteKey() - Key and subkey successfully deleted!\n"); });
  std::fflush(stdout);

  RegDeleteKeyW(HKEY_CURRENT_USER, kChild);
  RegDeleteKeyW(HKEY_CURRENT_USER, kScratch);
  return 0;
}
