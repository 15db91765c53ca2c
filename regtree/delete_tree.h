// The recursive worker behind RegDelnode, open to tests that need to see
// the shared path buffer before and after a call, and the walk's delete of
// one key, which the benchmark times on its own.
#pragma once

#include "platform/platform.h"

// Capacity of the shared path buffer, terminator included.
constexpr int kDelKeyCch = 2 * MAX_PATH;

// lpSubKey is the start of a kDelKeyCch-character buffer holding a
// non-empty path. Deletes the key it names and everything below it; on
// return the buffer holds the same path as on entry.
BOOL DeleteKeyAndSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey);

// Deletes the key stored at lpSubKey, a link itself rather than what it
// points at. The open's status where that fails, the delete's otherwise.
LONG DeleteStoredKey(HKEY hKeyRoot, const WCHAR* lpSubKey);
