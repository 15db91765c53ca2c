// The fixed target's deletion and the result line.
#include "app/job.h"

#include "platform/platform.h"
#include "regtree/regdelnode.h"

namespace {

const WCHAR* const kTargetPath = WSTR("Software\\TestDir");

}  // namespace

int DeleteTargetAndReport() {
  const BOOL bResult = RegDelnode(HKEY_CURRENT_USER, kTargetPath);
  wprintf(WSTR("RegDelnode() returns %d\n"), bResult);
  // The outcome is told by the result line alone.
  return 0;
}
