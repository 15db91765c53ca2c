// Compares a committed table with what its measuring program printed on
// this platform, line by line, a CR before a line's end ignored on either
// side, and prints each line that differs (up to a number of them) with its
// number, the committed line and the platform's. runtests.cmd runs it on
// Windows, whose tools include no comparison that also works under Wine
// (there fc prints nothing and reports success). Lines of the committed
// table that begin with COMMENT are left out, as the measuring program
// prints none of them.
// Usage: same_table COMMITTED MEASURED [COMMENT]
// Exit code: 0 the same lines, 1 they differ, 2 a file cannot be read.
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kShown = 20;

unsigned long Count(std::size_t n) { return static_cast<unsigned long>(n); }

bool ReadLines(const char* path, const std::string& comment, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (comment.empty() || line.compare(0, comment.size(), comment) != 0) {
      lines.push_back(line);
    }
  }
  return in.eof();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: same_table COMMITTED MEASURED [COMMENT]\n");
    return 2;
  }
  const std::string comment = argc == 4 ? argv[3] : "";
  std::vector<std::string> committed;
  std::vector<std::string> measured;
  if (!ReadLines(argv[1], comment, committed)) {
    std::printf("cannot read the committed table %s\n", argv[1]);
    return 2;
  }
  if (!ReadLines(argv[2], "", measured)) {
    std::printf("cannot read what was measured, %s\n", argv[2]);
    return 2;
  }
  const std::size_t count = committed.size() > measured.size() ? committed.size() : measured.size();
  std::size_t differ = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char* want = i < committed.size() ? committed[i].c_str() : "(none)";
    const char* have = i < measured.size() ? measured[i].c_str() : "(none)";
    if (i < committed.size() && i < measured.size() && committed[i] == measured[i]) {
      continue;
    }
    if (++differ <= kShown) {
      std::printf("  line %lu, committed: %s\n  line %lu, this platform: %s\n", Count(i + 1), want, Count(i + 1), have);
    }
  }
  if (differ == 0) {
    std::printf("the same %lu lines\n", Count(committed.size()));
    return 0;
  }
  std::printf("%lu of %lu lines differ (%lu committed, %lu measured)%s\n", Count(differ), Count(count),
              Count(committed.size()), Count(measured.size()), differ > kShown ? "; the first are above" : "");
  return 1;
}
