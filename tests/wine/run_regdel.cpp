// Starts regdel.exe as a child process and captures what it prints.
#include "tests/wine/run_regdel.h"

#include <gtest/gtest.h>

#include <utility>

namespace winetest {
namespace {

// About twenty times what the largest tree here makes it print (2,000
// siblings: some 110 KB).
constexpr std::size_t kMaxOutput = std::size_t{2} * 1024 * 1024;

std::wstring& Program() {
  static std::wstring program;
  return program;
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

}  // namespace

void SetProgram(const char* path) {
  if (path[0] != '/') {
    Program() = Widen(path);
    return;
  }
  // Wine's own export for its Unix-to-drive mapping.
  using ToDos = WCHAR*(CDECL*)(const char*);
  const auto toDos = reinterpret_cast<ToDos>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_dos_file_name")));
  WCHAR* dos = toDos != nullptr ? toDos(path) : nullptr;
  if (dos == nullptr) {
    Program() = Widen(path);
    return;
  }
  Program() = dos;
  HeapFree(GetProcessHeap(), 0, dos);
}

Output RunRegdel(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) {
    ADD_FAILURE() << "CreatePipe failed: " << GetLastError();
    return {};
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
  std::wstring commandLine = L"\"" + Program() + L"\"";
  if (!arguments.empty()) {
    commandLine += L" " + arguments;
  }
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(Program().c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &process);
  const DWORD startError = GetLastError();
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(readEnd);
    ADD_FAILURE() << "cannot start the program: error " << startError;
    return {};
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

}  // namespace winetest
