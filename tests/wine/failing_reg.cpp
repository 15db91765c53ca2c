// A stand-in for reg.exe that fails as reg fails on a managed machine, for
// the hazard table of the release's scripts (script_hazards_test.sh). Put at
// a prefix's system32\reg.exe and syswow64\reg.exe and run with
// WINEDLLOVERRIDES=reg.exe=n, it is the reg that a script's full path
// reaches. REGDEL_REG_FAULT in the environment says how it fails:
//   every      every call fails, as where registry editing is disabled;
//   listing    "reg query HKCU\Software" fails, every other call is the
//              real reg's;
//   unreadable "reg query HKCU\Software" succeeds and prints nothing, every
//              other call is the real reg's;
//   adds       every "reg add" fails, every other call is the real reg's.
// A failing call prints reg's own refusal on standard error and exits 1.
// The real reg is Wine's own, reached as RealReg says.
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

std::wstring Lower(std::wstring text) {
  for (auto& unit : text) {
    unit = static_cast<wchar_t>(std::towlower(unit));
  }
  return text;
}

// The command line past the program's own name, which may be quoted.
std::wstring Arguments() {
  const wchar_t* line = GetCommandLineW();
  if (*line == L'"') {
    ++line;
    while (*line != L'\0' && *line != L'"') {
      ++line;
    }
    if (*line == L'"') {
      ++line;
    }
  } else {
    while (*line != L'\0' && *line != L' ' && *line != L'\t') {
      ++line;
    }
  }
  return line;
}

// The arguments as words, their quotes dropped (no name here holds one).
std::vector<std::wstring> Words(const std::wstring& arguments) {
  std::vector<std::wstring> words;
  std::wstring word;
  bool quoted = false;
  bool any = false;
  for (const wchar_t unit : arguments) {
    if (unit == L'"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (unit == L' ' || unit == L'\t')) {
      if (any) {
        words.push_back(word);
      }
      word.clear();
      any = false;
    } else {
      word += unit;
      any = true;
    }
  }
  if (any) {
    words.push_back(word);
  }
  return words;
}

bool IsListing(const std::vector<std::wstring>& words) {
  if (words.size() != 2 || Lower(words[0]) != L"query") {
    return false;
  }
  std::wstring key = Lower(words[1]);
  while (!key.empty() && key.back() == L'\\') {
    key.pop_back();
  }
  return key == L"hkcu\\software" || key == L"hkey_current_user\\software";
}

int Refuse() {
  std::fputws(L"ERROR: Registry editing has been disabled by your administrator.\r\n", stderr);
  return 1;
}

// Runs PROGRAM with this program's arguments, its standard streams and its
// environment as it is now; its exit code, or 3 where it does not start.
int Run(const std::wstring& program, const std::wstring& arguments) {
  std::wstring line = L"\"" + program + L"\"" + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process) ==
      FALSE) {
    std::fwprintf(stderr, L"failing_reg: cannot start %ls, error %lu\r\n", program.c_str(), GetLastError());
    return 3;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 3;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}

// A call passed to the real reg: the system's reg.exe, which is Wine's own
// where the prefix's load order for a program named reg.exe says builtin.
// Where it does not, that is this program again, and it stops there.
int RealReg(const std::wstring& arguments) {
  if (GetEnvironmentVariableW(L"REGDEL_REG_PASSED", nullptr, 0) > 0) {
    std::fputws(L"failing_reg: the load order gave this stand-in again, not Wine's own reg.exe\r\n", stderr);
    return 3;
  }
  wchar_t path[MAX_PATH];
  const UINT size = GetSystemDirectoryW(path, MAX_PATH);
  if (size == 0 || size >= MAX_PATH || SetEnvironmentVariableW(L"REGDEL_REG_PASSED", L"1") == FALSE) {
    std::fputws(L"failing_reg: no system folder\r\n", stderr);
    return 3;
  }
  return Run(std::wstring(path, size) + L"\\reg.exe", arguments);
}

}  // namespace

int main() {
  wchar_t buffer[64];
  const DWORD length = GetEnvironmentVariableW(L"REGDEL_REG_FAULT", buffer, 64);
  const std::wstring fault = length > 0 && length < 64 ? std::wstring(buffer, length) : std::wstring();
  const std::wstring arguments = Arguments();
  const std::vector<std::wstring> words = Words(arguments);
  const bool listing = IsListing(words);
  const bool add = !words.empty() && Lower(words[0]) == L"add";
  if (fault == L"every" || (fault == L"listing" && listing) || (fault == L"adds" && add)) {
    return Refuse();
  }
  if (fault == L"unreadable" && listing) {
    return 0;
  }
  if (fault != L"listing" && fault != L"unreadable" && fault != L"adds") {
    std::fwprintf(stderr, L"failing_reg: REGDEL_REG_FAULT is \"%ls\", not every, listing, unreadable or adds\r\n",
                  fault.c_str());
    return 3;
  }
  return RealReg(arguments);
}
