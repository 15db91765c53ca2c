// The platform's own declarations, for the Windows build.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winternl.h>  // NTSTATUS and RtlNtStatusToDosError

#include <cstdio>
#include <cwchar>

// ntdll's delete of the key a handle names; the SDK's user-mode headers do
// not declare it.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE KeyHandle);

// Wide literals: WCHAR is wchar_t here, a UTF-16 unit.
#define WSTR(s) L##s
