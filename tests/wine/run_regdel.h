// Starts regdel.exe as a child process and captures what it prints; starts
// this test program again as another process that changes the registry
// while regdel runs.
#pragma once

#include <windows.h>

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

// The program to run, as given on the test program's command line: a
// Windows path, or a Unix one that Wine maps to a drive.
void SetProgram(const char* path);

// Runs the program with `arguments` appended to its command line.
Output RunRegdel(const std::wstring& arguments = L"");

// This test program in another process, toggling the value of the link at
// `path` (under HKEY_CURRENT_USER) that points at `target`, a native path:
// see ToggleLinkValue. Returns once it has toggled the value at least once.
class LinkToggler {
 public:
  LinkToggler(const std::wstring& path, const std::wstring& target);
  LinkToggler(const LinkToggler&) = delete;
  LinkToggler& operator=(const LinkToggler&) = delete;
  ~LinkToggler();

  // Stops it and returns whether it ended well and what it reported.
  bool Stop(std::string& report);

 private:
  HANDLE ready_ = nullptr;
  HANDLE stop_ = nullptr;
  HANDLE output_ = nullptr;
  HANDLE process_ = nullptr;
};

// The toggling process's side: whether the command line asks for it, and
// its run, which prints its report and returns the exit code.
bool IsTogglerCommand(int argc, char** argv);
int RunToggler(char** argv);

}  // namespace winetest
