// The recursive worker behind RegDelnode, open to tests that need to see
// the shared path buffer before and after a call.
#pragma once

#include "platform/platform.h"

// Capacity of the shared path buffer, terminator included.
constexpr int kDelKeyCch = 2 * MAX_PATH;

// lpSubKey is the start of a kDelKeyCch-character buffer holding a
// non-empty path. Deletes the key it names and everything below it; on
// return the buffer holds the same path as on entry.
BOOL DeleteKeyAndSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey);
