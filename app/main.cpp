// Entry point: deletes the fixed key tree and reports the result.
#include "platform/platform.h"
#include "regtree/regdelnode.h"

namespace {

const WCHAR* const kTargetPath = WSTR("Software\\TestDir");

}  // namespace

// Arguments and environment are accepted and ignored: the target is fixed.
int wmain(int /*argc*/, WCHAR* /*argv*/[], WCHAR* /*envp*/[]) {
  const BOOL bResult = RegDelnode(HKEY_CURRENT_USER, kTargetPath);
  wprintf(WSTR("RegDelnode() returns %d\n"), bResult);
  // The outcome is told by the result line alone.
  return 0;
}
