// Declarations of the stand-in for the Windows registry, lstrlenW and wide
// console output, for builds that are not Windows. Same names, same shapes,
// the sizes of the Windows ABI (LONG and DWORD are 32 bits, WCHAR is UTF-16).
#pragma once

#include <cstdint>
#include <cstdio>  // stdout and setvbuf: wprintf below writes through them

using WCHAR = char16_t;
using BYTE = std::uint8_t;
using LONG = std::int32_t;
using DWORD = std::uint32_t;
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
#define ERROR_INVALID_PARAMETER 87
#define ERROR_MORE_DATA 234
#define ERROR_NO_MORE_ITEMS 259
#define ERROR_KEY_DELETED 1018

#define KEY_QUERY_VALUE 0x0001
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define DELETE 0x00010000
#define READ_CONTROL 0x00020000
#define KEY_READ (READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY)

#define REG_OPTION_OPEN_LINK 0x00000008
#define REG_NONE 0
#define REG_SZ 1
#define REG_LINK 6

// The one root the product names, a fixed handle value as on Windows. The
// stand-in keeps no other: a program naming another fails to build here.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001U)))

LONG RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult);
LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPWSTR lpClass,
                   DWORD* lpcchClass, FILETIME* lpftLastWriteTime);
LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
LONG RegCloseKey(HKEY hKey);

int lstrlenW(LPCWSTR lpString);

// Wide formatted output to standard output, as UTF-8. Understands what the
// product prints: text, %d and %%.
int wprintf(const WCHAR* format, ...);
