// Deletion of a registry key together with every key below it.
#pragma once

#include "platform/platform.h"

// Deletes lpSubKey of hKeyRoot and everything below it, depth-first,
// printing one line per registry step. TRUE when the key is gone (or was
// never there), FALSE when some of it remains or the path is unusable.
BOOL RegDelnode(HKEY hKeyRoot, const WCHAR* lpSubKey);
