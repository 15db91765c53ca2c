// regdel with the runtime's default output buffering, as it was before its
// entry gathered the lines in a block: the product's own job and lines
// behind an entry that leaves standard output alone. Built only for the
// Wine benchmark, to time what the block saves.
#include "app/job.h"
#include "platform/platform.h"

int wmain(int /*argc*/, WCHAR* /*argv*/[], WCHAR* /*envp*/[]) { return DeleteTargetAndReport(); }
