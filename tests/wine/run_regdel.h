// Starts regdel.exe as a child process and captures what it prints.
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

}  // namespace winetest
