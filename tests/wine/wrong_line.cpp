// A stand-in for regdel.exe that the self-test must catch: it prints the
// lines of the README's sample tree, from the shared walk cases, with one
// fault, and touches no key. By default the result line says 0 where it
// says 1: same length, same line ends, so only the comparison of the lines
// tells it apart. With REGDEL_STANDIN_FAULT=line-ends in the environment
// the lines are right but end in LF alone, which only the size tells; with
// REGDEL_STANDIN_FAULT=exit-code they are right and it exits 1, where
// regdel.exe always exits 0.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tests/support/walk_cases.h"

int main() {
  const char* fault = std::getenv("REGDEL_STANDIN_FAULT");
  const bool lineEnds = fault != nullptr && std::string(fault) == "line-ends";
  const bool exitCode = fault != nullptr && std::string(fault) == "exit-code";
  for (const auto& row : support::ShapeCases()) {
    if (std::string(row.name) != "SampleTree") {
      continue;
    }
    support::Lines lines = row.lines;
    lines.push_back(support::ResultLine(lineEnds || exitCode ? row.end.result : 0));
    std::string text;
    for (const auto& line : lines) {
      text += line;
      text += lineEnds ? "\n" : "\r\n";
    }
    // Past the runtime, which would turn each LF into CR LF.
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written,
                     nullptr) != FALSE &&
                   written == text.size()
               ? (exitCode ? 1 : 0)
               : 3;
  }
  std::fprintf(stderr, "wrong_line: no shared case SampleTree\n");
  return 2;
}
