// Depth-first deletion of a registry key tree on one shared path buffer.
//
// The platform deletes only keys without subkeys, so each level first tries
// a plain delete and, when that is refused, deletes its subkeys one by one by
// calling itself, then tries again. Every call names its key as root plus the
// full path in the shared buffer; each level appends at the end of the path
// and restores it before returning. Every open is of the key stored at the
// path, a link itself rather than what it points at, and a link is never
// entered: no call of the walk reaches behind a link it lists.
#include "regtree/regdelnode.h"
#include "regtree/delete_tree.h"
#include "text/string_copy.h"

namespace {

constexpr DWORD kNameCch = MAX_PATH;
constexpr WCHAR kSeparator = WSTR('\\');
constexpr const WCHAR* kLinkValueName = WSTR("SymbolicLinkValue");

// Asked on the level's own handle, so the answer is about the key that is
// listed. A link opened as a link lists only its own subkeys, but the path
// of one would lead through the link to the keys behind it: so a key that
// carries the link value, of any type, or whose answer cannot rule it out,
// is not listed.
bool MayBeLink(HKEY hKey) {
  return RegQueryValueExW(hKey, kLinkValueName, nullptr, nullptr, nullptr, nullptr) != ERROR_FILE_NOT_FOUND;
}

// Only a name that a null-terminated path can carry names the key that was
// listed: a NUL unit would cut the path short (an empty name leaves the path
// naming the parent itself), and a separator would split it. Terminates the
// name at its counted length.
bool TakeUsableName(WCHAR* szName, DWORD dwSize) {
  if (dwSize == 0 || dwSize >= kNameCch) {
    return false;
  }
  for (DWORD i = 0; i < dwSize; ++i) {
    if (szName[i] == 0 || szName[i] == kSeparator) {
      return false;
    }
  }
  szName[dwSize] = 0;
  return true;
}

// Whether the dwSize units just listed are the name in lpListed, read no
// further than either.
bool SameName(const WCHAR* szName, DWORD dwSize, const WCHAR* lpListed) {
  for (DWORD i = 0; i < dwSize; ++i) {
    if (lpListed[i] == 0 || lpListed[i] != szName[i]) {
      return false;
    }
  }
  return lpListed[dwSize] == 0;
}

LONG EnumFirstSubkey(HKEY hKey, WCHAR* szName, DWORD* pdwSize) {
  *pdwSize = kNameCch;
  FILETIME ftWrite;
  return RegEnumKeyExW(hKey, 0, szName, pdwSize, nullptr, nullptr, nullptr, &ftWrite);
}

// Deletes the subkeys of the open key hKey, whose path of cchPath characters
// is in lpSubKey. Leaves the path extended; the caller restores it.
void DeleteSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey, int cchPath, HKEY hKey) {
  int tail = cchPath;
  bool bSeparated = cchPath > 0 && lpSubKey[cchPath - 1] == kSeparator;
  // The separator goes in only where it fits with its terminator.
  if (!bSeparated && cchPath + 2 <= kDelKeyCch) {
    lpSubKey[cchPath] = kSeparator;
    lpSubKey[cchPath + 1] = 0;
    tail = cchPath + 1;
    bSeparated = true;
  }

  WCHAR szName[kNameCch];
  DWORD dwSize = 0;
  if (MayBeLink(hKey)) {
    wprintf(WSTR("RegEnumKeyEx() failed lol!\n"));
    return;
  }
  LONG lResult = EnumFirstSubkey(hKey, szName, &dwSize);
  if (lResult != ERROR_SUCCESS) {
    wprintf(WSTR("RegEnumKeyEx() failed lol!\n"));
    return;
  }
  wprintf(WSTR("RegEnumKeyEx() is pretty fine!\n"));

  do {
    // A cut path names the parent or some other key, and the same subkey
    // would come back at index 0 for ever: leave instead, as after a failure.
    if (!bSeparated || !TakeUsableName(szName, dwSize) ||
        StringCchCopyW(lpSubKey + tail, static_cast<std::size_t>(kDelKeyCch - tail), szName) != S_OK) {
      break;
    }
    if (!DeleteKeyAndSubkeys(hKeyRoot, lpSubKey)) {
      break;
    }
    lResult = EnumFirstSubkey(hKey, szName, &dwSize);
    // A child that said TRUE without removing its key (it vanished from
    // under the open, say) would be listed again for ever.
    if (lResult == ERROR_SUCCESS && SameName(szName, dwSize, lpSubKey + tail)) {
      break;
    }
  } while (lResult == ERROR_SUCCESS);
}

void CloseLevelKey(HKEY hKey) {
  if (RegCloseKey(hKey) == ERROR_SUCCESS) {
    wprintf(WSTR("hKey key was closed successfully!\n"));
  } else {
    wprintf(WSTR("Failed to close hKey key!\n"));
  }
}

// Only the separator, or nothing, would name the root itself: its whole hive.
bool NamesKeyBelowRoot(const WCHAR* lpSubKey) {
  for (const WCHAR* p = lpSubKey; *p != 0; ++p) {
    if (*p != kSeparator) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Opened as a link, the key stored at the path is deleted through its own
// handle, so a link is removed itself and nothing behind it is touched.
LONG DeleteStoredKey(HKEY hKeyRoot, const WCHAR* lpSubKey) {
  HKEY hKey = nullptr;
  const LONG lOpen = RegOpenKeyExW(hKeyRoot, lpSubKey, REG_OPTION_OPEN_LINK, DELETE, &hKey);
  if (lOpen != ERROR_SUCCESS) {
    return lOpen;
  }
  const auto lResult = static_cast<LONG>(RtlNtStatusToDosError(NtDeleteKey(hKey)));
  RegCloseKey(hKey);
  return lResult;
}

BOOL DeleteKeyAndSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey) {
  LONG lResult = DeleteStoredKey(hKeyRoot, lpSubKey);
  if (lResult == ERROR_SUCCESS) {
    wprintf(WSTR("RegDeleteKey() - Key and subkey successfully deleted!\n"));
    return TRUE;
  }
  wprintf(WSTR("RegDeleteKey() - Failed to delete key and subkey! Error %d.\n"), static_cast<int>(lResult));
  wprintf(WSTR("Trying again..\n"));

  HKEY hKey = nullptr;
  lResult = RegOpenKeyExW(hKeyRoot, lpSubKey, REG_OPTION_OPEN_LINK, KEY_READ, &hKey);
  if (lResult == ERROR_FILE_NOT_FOUND) {
    wprintf(WSTR("RegOpenKeyEx() - Key not found!\n"));
    return TRUE;
  }
  if (lResult != ERROR_SUCCESS) {
    wprintf(WSTR("RegOpenKeyEx() - Error opening key, error %d\n"), static_cast<int>(lResult));
    return FALSE;
  }
  wprintf(WSTR("RegOpenKeyEx() - Key opened successfully!\n"));

  const int cchPath = lstrlenW(lpSubKey);
  DeleteSubkeys(hKeyRoot, lpSubKey, cchPath, hKey);
  lpSubKey[cchPath] = 0;

  CloseLevelKey(hKey);

  lResult = DeleteStoredKey(hKeyRoot, lpSubKey);
  // A key that another process removed after the open, or between the
  // delete's open and the delete, is gone all the same, just as an absent
  // key counts as deleted at the open.
  if (lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND || lResult == ERROR_KEY_DELETED) {
    wprintf(WSTR("RegDeleteKey() is OK!\n"));
    return TRUE;
  }
  wprintf(WSTR("RegDeleteKey() failed!\n"));
  return FALSE;
}

BOOL RegDelnode(HKEY hKeyRoot, const WCHAR* lpSubKey) {
  if (lpSubKey == nullptr || !NamesKeyBelowRoot(lpSubKey)) {
    return FALSE;
  }
  WCHAR szDelKey[kDelKeyCch];
  if (StringCchCopyW(szDelKey, kDelKeyCch, lpSubKey) != S_OK) {
    return FALSE;
  }
  return DeleteKeyAndSubkeys(hKeyRoot, szDelKey);
}
