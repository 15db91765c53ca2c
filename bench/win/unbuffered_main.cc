// regdel with the runtime's default output buffering, as it was before its
// entry gathered the lines in a block: the same walk and the same lines.
// Built only by the Wine benchmark, to time what the block saves.
#include "platform/platform.h"
#include "regtree/regdelnode.h"

int wmain(int /*argc*/, WCHAR* /*argv*/[], WCHAR* /*envp*/[]) {
  const BOOL bResult = RegDelnode(HKEY_CURRENT_USER, WSTR("Software\\TestDir"));
  wprintf(WSTR("RegDelnode() returns %d\n"), bResult);
  return 0;
}
