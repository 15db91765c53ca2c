// Starts regdel.exe, or the program that runs RegDelnode on a path it is
// given (regdelnode_at.cpp), as a child process and captures what it
// prints; starts this test program again as another process that changes
// the registry while regdel runs.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace winetest {

struct Output {
  DWORD exitCode = 0;
  std::vector<std::string> lines;  // without their CR LF
  // Lines that did not end in CR LF (the last one when it had no line end).
  std::vector<std::string> badEnds;
  // The program was stopped for printing far more than any tree here needs:
  // a walk that never ends.
  bool runaway = false;
};

// The programs to run, as given on the test program's command line: each a
// Windows path, or a Unix one that Wine maps to a drive.
void SetPrograms(const char* regdel, const char* regdelnodeAt);

// Runs the program with `arguments` appended to its command line. With
// `started`, the program is created held and `started` is called with its
// process id before it runs its first instruction.
Output RunRegdel(const std::wstring& arguments = L"", const std::function<void(DWORD)>& started = nullptr);
// Runs RegDelnode on `path`, below HKEY_CURRENT_USER, in a program of its
// own that then prints the result line as regdel does. `path` holds no
// space and does not end with a separator before a quote.
Output RunRegdelnodeAt(const std::wstring& path);

// What this test program does in another process while regdel runs.
enum class HelperMode {
  // Toggles the value of the link at the first argument (under
  // HKEY_CURRENT_USER) that points at the second, a native path: see
  // ToggleLinkValue.
  kToggleLink,
  // Replaces the key at the first argument while the walk of regdel's
  // process, whose id is the second, is inside it: see ReplaceKeyInsideWalk.
  kReplaceKey,
};

// This test program in another process. Returns once it is ready: it has
// toggled the value at least once, or counted the key's subkeys.
class HelperProcess {
 public:
  HelperProcess(HelperMode mode, const std::wstring& first, const std::wstring& second);
  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;
  ~HelperProcess();

  // Tells it to stop, waits until it ends and returns whether it ended well
  // and what it reported.
  bool Stop(std::string& report);

 private:
  HANDLE ready_ = nullptr;
  HANDLE stop_ = nullptr;
  HANDLE output_ = nullptr;
  HANDLE process_ = nullptr;
};

// The helper process's side: whether the command line asks for it, and its
// run, which prints its report and returns the exit code.
bool IsHelperCommand(int argc, char** argv);
int RunHelper(char** argv);

}  // namespace winetest
