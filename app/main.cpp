// Entry point: sets up standard output once, then deletes the fixed key
// tree and reports the result.
#include "app/job.h"
#include "platform/platform.h"

namespace {

// The runtime leaves a character device (a console, NUL) unbuffered, so each
// line would be a write of its own: on a console, a round trip to the
// console host per line, which costs more than the registry work of a key.
// A fixed block gathers the lines instead; the runtime flushes it when full
// and at exit, so a run that returns prints every line, in order. Static,
// since the block is still in use while the runtime flushes after wmain.
char g_stdoutBuffer[64 * 1024];

}  // namespace

// Arguments and environment are accepted and ignored: the target is fixed.
int wmain(int /*argc*/, WCHAR* /*argv*/[], WCHAR* /*envp*/[]) {
  // Should the runtime refuse the block, the lines still go out, one write each.
  setvbuf(stdout, g_stdoutBuffer, _IOFBF, sizeof g_stdoutBuffer);
  return DeleteTargetAndReport();
}
