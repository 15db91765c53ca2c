// Declarations of the stand-in for the Windows registry, for builds that
// are not Windows: the advapi32 calls and ntdll's delete through a handle,
// lstrlenW, and wide console output. They keep the Windows names and
// shapes, and the sizes of the Windows ABI: LONG, DWORD and NTSTATUS are 32
// bits, and WCHAR is a UTF-16 unit.
#pragma once

#include <cstdint>
#include <cstdio>  // stdout and setvbuf: wprintf below writes through them

using WCHAR = char16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using NTSTATUS = LONG;
using HANDLE = void*;
using BOOL = int;
using HRESULT = std::int32_t;
using REGSAM = DWORD;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;

struct HKEY__;  // NOLINT(bugprone-reserved-identifier) -- the platform's own name for the handle's type
using HKEY = HKEY__*;

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Wide literals: WCHAR is char16_t here.
#define WSTR(s) u##s

#define TRUE 1
#define FALSE 0
#define MAX_PATH 260

#define S_OK (static_cast<HRESULT>(0x00000000))
#define E_INVALIDARG (static_cast<HRESULT>(0x80070057U))

#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_GEN_FAILURE 31
#define ERROR_INVALID_PARAMETER 87
#define ERROR_BAD_PATHNAME 161
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_KEY_DELETED 1018

// NTSTATUS values of the delete through a handle, as the platform numbers
// them; RtlNtStatusToDosError maps them to the statuses above.
#define STATUS_SUCCESS (static_cast<NTSTATUS>(0x00000000))
#define STATUS_UNSUCCESSFUL (static_cast<NTSTATUS>(0xC0000001U))
#define STATUS_INVALID_HANDLE (static_cast<NTSTATUS>(0xC0000008U))
#define STATUS_ACCESS_DENIED (static_cast<NTSTATUS>(0xC0000022U))
#define STATUS_INVALID_PARAMETER (static_cast<NTSTATUS>(0xC000000DU))
#define STATUS_OBJECT_NAME_NOT_FOUND (static_cast<NTSTATUS>(0xC0000034U))
#define STATUS_KEY_DELETED (static_cast<NTSTATUS>(0xC000017CU))
#define STATUS_CANNOT_DELETE (static_cast<NTSTATUS>(0xC0000121U))
#define ERROR_MR_MID_NOT_FOUND 317

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define DELETE 0x00010000
#define READ_CONTROL 0x00020000
#define KEY_READ (READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY)

#define REG_OPTION_OPEN_LINK 0x00000008
#define REG_NONE 0
#define REG_SZ 1
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_LINK 6

// The one root the product names, a fixed handle value as on Windows. The
// stand-in keeps no other: a program naming another fails to build here.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001U)))

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPWSTR lpClass,
                   DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
LONG RegCloseKey(HKEY hKey);

// Deletes the key that the handle names, whatever path now leads there: a
// link key itself when the handle was opened with REG_OPTION_OPEN_LINK. The
// handle needs DELETE; a key with subkeys is refused.
NTSTATUS NtDeleteKey(HANDLE KeyHandle);
ULONG RtlNtStatusToDosError(NTSTATUS Status);

int lstrlenW(LPCWSTR lpString);

// Wide formatted output to standard output, as UTF-8. Understands what the
// product prints: text, %d and %%.
int wprintf(const WCHAR* format, ...);
