// The stand-in's console start-up: hands wmain wide copies of the arguments
// and environment, and exits with its result.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/standin/utf.h"

extern char** environ;

namespace {

std::vector<std::u16string> Widen(char** strings, int count) {
  std::vector<std::u16string> wide;
  for (int i = 0; count < 0 ? strings[i] != nullptr : i < count; ++i) {
    wide.push_back(standin::detail::ToUtf16(strings[i]));
  }
  return wide;
}

std::vector<WCHAR*> Pointers(std::vector<std::u16string>& strings) {
  std::vector<WCHAR*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

int main(int argc, char* argv[]) {
  auto args = Widen(argv, argc);
  auto env = Widen(environ, -1);
  auto argvW = Pointers(args);
  auto envW = Pointers(env);
  return wmain(argc, argvW.data(), envW.data());
}
