// The copy behind StringCchCopyW with its copy limit as a parameter, so that
// tests reach the limit with small buffers; StringCchCopyW passes
// STRSAFE_MAX_CCH - 1. Not for product code.
#pragma once

#include <cstddef>

#include "text/string_copy.h"

// StringCchCopyW, except that at most cchLimit characters are taken from
// pszSrc. A source cut by the limit, even with room left, gives
// STRSAFE_E_INSUFFICIENT_BUFFER and is terminated after the cchLimit
// characters taken.
HRESULT StringCchCopyLimitedW(WCHAR* pszDest, std::size_t cchDest, const WCHAR* pszSrc, std::size_t cchLimit);
