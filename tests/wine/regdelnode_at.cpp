// A program of the Wine suite: RegDelnode on the path it is given, below
// HKEY_CURRENT_USER, then the result line as regdel prints it. regdel
// deletes its fixed target only; this runs the walk on paths spelt
// otherwise, as the stand-in suites call RegDelnode on them. The tests zip
// ships it, so it takes only a spelling of the target or of a path below
// it (separators before, after or doubled): given any other key, which
// would be a user's, it deletes nothing.
#include <cstdio>
#include <cwchar>

#include "platform/platform.h"
#include "regtree/regdelnode.h"

namespace {

// Whether `path`, its leading separators left out, is Software\TestDir
// itself or a path below it.
bool NamesTheTarget(const WCHAR* path) {
  static const WCHAR kTarget[] = L"Software\\TestDir";
  const size_t length = sizeof kTarget / sizeof kTarget[0] - 1;
  while (*path == L'\\') {
    ++path;
  }
  return std::wcsncmp(path, kTarget, length) == 0 && (path[length] == L'\0' || path[length] == L'\\');
}

}  // namespace

int wmain(int argc, WCHAR* argv[], WCHAR* /*envp*/[]) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: regdelnode_at PATH\n");
    return 2;
  }
  if (!NamesTheTarget(argv[1])) {
    fwprintf(stderr, L"regdelnode_at: %ls is not HKEY_CURRENT_USER\\Software\\TestDir or below it; nothing deleted\n",
             argv[1]);
    return 2;
  }
  const BOOL result = RegDelnode(HKEY_CURRENT_USER, argv[1]);
  wprintf(L"RegDelnode() returns %d\n", result);
  return 0;
}
