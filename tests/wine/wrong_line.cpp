// A stand-in for regdel.exe that the self-test must catch: it prints the
// lines of the README's sample tree, from the shared walk cases, with the
// result line saying 0 where it says 1, and touches no key. Same length,
// same line ends: only the comparison of the lines tells it apart.
#include <cstdio>
#include <string>

#include "tests/support/walk_cases.h"

int main() {
  for (const auto& row : support::ShapeCases()) {
    if (std::string(row.name) == "SampleTree") {
      for (const auto& line : row.lines) {
        std::printf("%s\n", line.c_str());
      }
      std::printf("%s\n", support::ResultLine(0).c_str());
      return 0;
    }
  }
  std::fprintf(stderr, "wrong_line: no shared case SampleTree\n");
  return 2;
}
