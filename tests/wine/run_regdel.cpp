// Starts regdel.exe, or the program that runs RegDelnode on a path it is
// given, as a child process and captures what it prints; and this program
// again as a process that toggles a link's value or replaces a key while
// regdel runs.
#include "tests/wine/run_regdel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "tests/wine/other_process.h"
#include "tests/wine/registry.h"

namespace winetest {
namespace {

// About twelve times what the largest tree here makes it print (3,000
// siblings: some 165 KB).
constexpr std::size_t kMaxOutput = std::size_t{2} * 1024 * 1024;

struct Programs {
  std::wstring regdel;
  std::wstring regdelnodeAt;
};

Programs& Installed() {
  static Programs programs;
  return programs;
}

std::wstring Widen(const char* text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), size);
  wide.resize(wide.size() - 1);
  return wide;
}

Output Split(const std::string& output) {
  Output run;
  std::size_t begin = 0;
  while (begin < output.size()) {
    const std::size_t end = output.find('\n', begin);
    std::string line = output.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const bool crlf = end != std::string::npos && !line.empty() && line.back() == '\r';
    if (crlf) {
      line.pop_back();
    } else {
      run.badEnds.push_back(line);
    }
    run.lines.push_back(std::move(line));
    if (end == std::string::npos) {
      break;
    }
    begin = end + 1;
  }
  return run;
}

// Starts `program` with its standard output on a pipe, whose read end it
// returns with the process; the child inherits every inheritable handle.
bool Start(const std::wstring& program, std::wstring commandLine, DWORD flags, PROCESS_INFORMATION& process,
           HANDLE& readEnd) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
    return false;
  }
  // Only the child's end is inherited, so the read sees the end of output
  // once the child exits.
  SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nullptr;
  startup.hStdOutput = writeEnd;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  // Wine has once refused a start with ERROR_INTERNAL_ERROR, in one run of
  // the suite out of about ten, before the program ran at all: a start that
  // fails is tried again, said so, and counts against the case only when
  // every try fails.
  constexpr int kStartTries = 3;
  BOOL started = FALSE;
  DWORD startError = ERROR_SUCCESS;
  for (int attempt = 1; attempt <= kStartTries && !started; ++attempt) {
    started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr,
                             &startup, &process);
    startError = GetLastError();
    if (!started && attempt < kStartTries) {
      std::printf("start %d of %s failed with error %lu; trying again\n", attempt, Printable(program).c_str(),
                  static_cast<unsigned long>(startError));
      Sleep(100);
    }
  }
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    readEnd = nullptr;
    ADD_FAILURE() << "cannot start " << Printable(program) << ": error " << startError;
    return false;
  }
  return true;
}

constexpr const char* kModes[] = {"--toggle-link", "--replace-key"};

HANDLE InheritableEvent() {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateEventW(&inherit, TRUE, FALSE, nullptr);
}

std::wstring HandleText(HANDLE handle) { return std::to_wstring(reinterpret_cast<std::uintptr_t>(handle)); }

HANDLE HandleOf(const char* text) {
  return reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoull(text, nullptr, 10)));
}

// A Windows path, or a Unix one mapped to a drive as Wine maps it.
std::wstring WindowsPath(const char* path) {
  if (path[0] != '/') {
    return Widen(path);
  }
  // Wine's own export for its Unix-to-drive mapping.
  using ToDos = WCHAR*(CDECL*)(const char*);
  const auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
  WCHAR* dos = toDos != nullptr ? toDos(path) : nullptr;
  if (dos == nullptr) {
    return Widen(path);
  }
  std::wstring mapped = dos;
  HeapFree(GetProcessHeap(), 0, dos);
  return mapped;
}

Output Run(const std::wstring& program, const std::wstring& arguments, const std::function<void(DWORD)>& started) {
  std::wstring commandLine = L"\"" + program + L"\"";
  if (!arguments.empty()) {
    commandLine += L" " + arguments;
  }
  PROCESS_INFORMATION process{};
  HANDLE readEnd = nullptr;
  if (!Start(program, commandLine, started ? CREATE_SUSPENDED : 0, process, readEnd)) {
    return {};
  }
  if (started) {
    started(process.dwProcessId);
    ResumeThread(process.hThread);
  }

  std::string output;
  char buffer[4096];
  DWORD got = 0;
  bool runaway = false;
  while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    output.append(buffer, got);
    if (output.size() > kMaxOutput) {
      TerminateProcess(process.hProcess, 1);
      runaway = true;
      break;
    }
  }
  CloseHandle(readEnd);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);

  if (runaway) {
    Output run;
    run.runaway = true;
    run.exitCode = exitCode;
    return run;
  }
  Output run = Split(output);
  run.exitCode = exitCode;
  return run;
}

}  // namespace

void SetPrograms(const char* regdel, const char* regdelnodeAt) {
  Installed().regdel = WindowsPath(regdel);
  Installed().regdelnodeAt = WindowsPath(regdelnodeAt);
}

Output RunRegdel(const std::wstring& arguments, const std::function<void(DWORD)>& started) {
  return Run(Installed().regdel, arguments, started);
}

Output RunRegdelnodeAt(const std::wstring& path) { return Run(Installed().regdelnodeAt, path, nullptr); }

HelperProcess::HelperProcess(HelperMode mode, const std::wstring& first, const std::wstring& second)
    : ready_(InheritableEvent()), stop_(InheritableEvent()) {
  if (ready_ == nullptr || stop_ == nullptr) {
    ADD_FAILURE() << "CreateEventW failed: " << GetLastError();
    return;
  }
  wchar_t self[MAX_PATH];
  const DWORD size = GetModuleFileNameW(nullptr, self, MAX_PATH);
  if (size == 0 || size >= MAX_PATH) {
    ADD_FAILURE() << "cannot find the test program itself";
    return;
  }
  // No argument of these holds a space or a quote.
  const std::wstring commandLine = L"\"" + std::wstring(self) + L"\" " + Widen(kModes[static_cast<int>(mode)]) + L" " +
                                   first + L" " + second + L" " + HandleText(ready_) + L" " + HandleText(stop_);
  PROCESS_INFORMATION process{};
  if (!Start(self, commandLine, 0, process, output_)) {
    return;
  }
  CloseHandle(process.hThread);
  process_ = process.hProcess;
  // It signals once it is ready, or exits when it cannot start.
  const HANDLE either[] = {ready_, process_};
  WaitForMultipleObjects(2, either, FALSE, INFINITE);
}

bool HelperProcess::Stop(std::string& report) {
  if (process_ == nullptr) {
    report = "the helper process did not start";
    return false;
  }
  SetEvent(stop_);
  // Its loops are bounded in count and time, so the output ends.
  char buffer[256];
  DWORD got = 0;
  while (ReadFile(output_, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    report.append(buffer, got);
  }
  WaitForSingleObject(process_, INFINITE);
  DWORD exitCode = 1;
  GetExitCodeProcess(process_, &exitCode);
  CloseHandle(process_);
  process_ = nullptr;
  while (!report.empty() && (report.back() == '\n' || report.back() == '\r')) {
    report.pop_back();
  }
  return exitCode == 0;
}

HelperProcess::~HelperProcess() {
  if (process_ != nullptr) {
    std::string ignored;
    Stop(ignored);
  }
  for (HANDLE handle : {ready_, stop_, output_}) {
    if (handle != nullptr) {
      CloseHandle(handle);
    }
  }
}

bool IsHelperCommand(int argc, char** argv) {
  return argc == 6 && (std::strcmp(argv[1], kModes[0]) == 0 || std::strcmp(argv[1], kModes[1]) == 0);
}

int RunHelper(char** argv) {
  const HelperReport helped =
      std::strcmp(argv[1], kModes[0]) == 0
          ? ToggleLinkValue(Widen(argv[2]), Widen(argv[3]), HandleOf(argv[4]), HandleOf(argv[5]))
          : ReplaceKeyInsideWalk(Widen(argv[2]), static_cast<DWORD>(std::strtoul(argv[3], nullptr, 10)),
                                 HandleOf(argv[4]));
  std::printf("%s\n", helped.report.c_str());
  std::fflush(stdout);
  return helped.ok ? 0 : 1;
}

}  // namespace winetest
