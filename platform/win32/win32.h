// The platform's own declarations, for the Windows build.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>

// Wide literals: WCHAR is wchar_t here, a UTF-16 unit.
#define WSTR(s) L##s
