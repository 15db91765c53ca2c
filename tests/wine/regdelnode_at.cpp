// A program of the Wine suite: RegDelnode on the path it is given, below
// HKEY_CURRENT_USER, then the result line as regdel prints it. regdel
// deletes its fixed target only; this runs the walk on paths spelt
// otherwise, as the stand-in suites call RegDelnode on them.
#include <cstdio>

#include "platform/platform.h"
#include "regtree/regdelnode.h"

int wmain(int argc, WCHAR* argv[], WCHAR* /*envp*/[]) {
  if (argc != 2) {
    fwprintf(stderr, L"usage: regdelnode_at PATH\n");
    return 2;
  }
  const BOOL result = RegDelnode(HKEY_CURRENT_USER, argv[1]);
  wprintf(L"RegDelnode() returns %d\n", result);
  return 0;
}
