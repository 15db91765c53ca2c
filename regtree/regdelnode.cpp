// Depth-first deletion of a registry key tree on one shared path buffer.
//
// The platform deletes only keys without subkeys. Each level opens the key
// stored at its path once, a link itself rather than what it points at, and
// tries to delete it through that handle; when that is refused, it lists the
// key on the same handle, deletes each subkey by calling itself on the path
// extended by the subkey's name, and deletes the key last. Every open names
// its key as root plus the full path in the shared buffer; each level
// appends at the end of the path and restores it before returning. A link
// is deleted as itself and never listed, so no call of the walk reaches
// behind a link it lists.
#include "regtree/regdelnode.h"
#include "regtree/delete_tree.h"
#include "regtree/walk_facts.h"
#include "text/string_copy.h"

namespace {

constexpr WCHAR kSeparator = WSTR('\\');

LONG OpenStoredKey(HKEY hKeyRoot, const WCHAR* lpSubKey, REGSAM samDesired, HKEY* phKey) {
  return RegOpenKeyExW(hKeyRoot, lpSubKey, REG_OPTION_OPEN_LINK, samDesired, phKey);
}

// Deletes the key that hKey was opened on, whatever path leads there now;
// the handle stays open for the caller to close. Returns the delete's
// status as the registry calls' error code, the number the lines print:
// ERROR_SUCCESS when the key is gone, ERROR_ACCESS_DENIED while it has
// subkeys or where the handle lacks DELETE.
LONG DeleteThrough(HKEY hKey) { return static_cast<LONG>(RtlNtStatusToDosError(NtDeleteKey(hKey))); }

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
// naming the parent itself), and a separator would split it.
bool IsUsableName(const WCHAR* szName, DWORD dwSize) {
  if (dwSize == 0 || dwSize >= kNameCch) {
    return false;
  }
  for (DWORD i = 0; i < dwSize; ++i) {
    if (szName[i] == 0 || szName[i] == kSeparator) {
      return false;
    }
  }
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

// Where a subkey's name goes behind the path of cchPath characters: past a
// separator, written only where it fits with its terminator. 0 where there
// is no room for one.
int SeparatedTail(WCHAR* lpSubKey, int cchPath) {
  if (cchPath > 0 && lpSubKey[cchPath - 1] == kSeparator) {
    return cchPath;
  }
  if (cchPath + 2 > kDelKeyCch) {
    return 0;
  }
  lpSubKey[cchPath] = kSeparator;
  lpSubKey[cchPath + 1] = 0;
  return cchPath + 1;
}

// Deletes the subkeys of the open key hKey, whose path of cchPath characters
// is in lpSubKey, and restores the path. True only when the handle's last
// listing answered that no subkey is left: a key that another process
// deleted answers otherwise, whatever now stands at its path.
bool DeleteSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey, int cchPath, HKEY hKey) {
  if (MayBeLink(hKey)) {
    wprintf(WSTR("RegEnumKeyEx() failed lol!\n"));
    return false;
  }
  WCHAR szName[kNameCch];
  DWORD dwSize = 0;
  LONG lResult = EnumFirstSubkey(hKey, szName, &dwSize);
  if (lResult != ERROR_SUCCESS) {
    wprintf(WSTR("RegEnumKeyEx() failed lol!\n"));
    return lResult == ERROR_NO_MORE_ITEMS;
  }
  wprintf(WSTR("RegEnumKeyEx() is pretty fine!\n"));

  // A cut path names the parent or some other key, and the same subkey
  // would come back at index 0 for ever: leave instead, as after a failure.
  const int tail = SeparatedTail(lpSubKey, cchPath);
  if (tail == 0) {
    return false;
  }
  do {
    if (!IsUsableName(szName, dwSize)) {
      break;
    }
    szName[dwSize] = 0;
    if (StringCchCopyW(lpSubKey + tail, static_cast<std::size_t>(kDelKeyCch - tail), szName) != S_OK ||
        !DeleteKeyAndSubkeys(hKeyRoot, lpSubKey)) {
      break;
    }
    lResult = EnumFirstSubkey(hKey, szName, &dwSize);
    // A child that said TRUE without removing its key (it vanished from
    // under the open, say) would be listed again for ever.
    if (lResult == ERROR_SUCCESS && SameName(szName, dwSize, lpSubKey + tail)) {
      break;
    }
  } while (lResult == ERROR_SUCCESS);
  lpSubKey[cchPath] = 0;
  return lResult == ERROR_NO_MORE_ITEMS;
}

BOOL ReportFirstDeleted() {
  wprintf(WSTR("RegDeleteKey() - Key and subkey successfully deleted!\n"));
  return TRUE;
}

// Absent: counted as deleted.
BOOL ReportNotFound() {
  wprintf(WSTR("RegOpenKeyEx() - Key not found!\n"));
  return TRUE;
}

void ReportFirstRefused(LONG lResult) {
  wprintf(WSTR("RegDeleteKey() - Failed to delete key and subkey! Error %d.\n"), static_cast<int>(lResult));
  wprintf(WSTR("Trying again..\n"));
}

// The level's key is open in hKey for listing, and for DELETE too where
// bHoldsDelete is set. Deletes the subkeys, closes the handle and deletes
// the key: through the handle where it may, else by its path afresh.
BOOL DeleteSubkeysThenKey(HKEY hKeyRoot, WCHAR* lpSubKey, HKEY hKey, bool bHoldsDelete) {
  wprintf(WSTR("RegOpenKeyEx() - Key opened successfully!\n"));
  const bool bThrough = DeleteSubkeys(hKeyRoot, lpSubKey, lstrlenW(lpSubKey), hKey) && bHoldsDelete;
  LONG lResult = bThrough ? DeleteThrough(hKey) : ERROR_SUCCESS;
  if (RegCloseKey(hKey) == ERROR_SUCCESS) {
    wprintf(WSTR("hKey key was closed successfully!\n"));
  } else {
    wprintf(WSTR("Failed to close hKey key!\n"));
  }
  if (!bThrough) {
    lResult = DeleteStoredKey(hKeyRoot, lpSubKey);
  }
  // A key that another process removed after its listing, or between the
  // delete's open and the delete, is gone all the same, just as an absent
  // key counts as deleted at the open.
  if (lResult == ERROR_SUCCESS || lResult == ERROR_FILE_NOT_FOUND || lResult == ERROR_KEY_DELETED) {
    wprintf(WSTR("RegDeleteKey() is OK!\n"));
    return TRUE;
  }
  wprintf(WSTR("RegDeleteKey() failed!\n"));
  return FALSE;
}

// The level whose key is open in hKey for both of its rights.
BOOL DeleteHeldKey(HKEY hKeyRoot, WCHAR* lpSubKey, HKEY hKey) {
  const LONG lResult = DeleteThrough(hKey);
  if (lResult == ERROR_SUCCESS) {
    // A key deleted at the first attempt is one step, and a step prints one
    // line: the close goes unreported, and its answer would change nothing,
    // the key being gone already.
    RegCloseKey(hKey);
    return ReportFirstDeleted();
  }
  ReportFirstRefused(lResult);
  return DeleteSubkeysThenKey(hKeyRoot, lpSubKey, hKey, true);
}

// The level whose key refused to be opened for both rights at once (its own
// security grants one but not the other, say): each step opens it for what
// that step needs alone.
BOOL DeleteKeyByPath(HKEY hKeyRoot, WCHAR* lpSubKey) {
  LONG lResult = DeleteStoredKey(hKeyRoot, lpSubKey);
  if (lResult == ERROR_SUCCESS) {
    return ReportFirstDeleted();
  }
  ReportFirstRefused(lResult);

  HKEY hKey = nullptr;
  lResult = OpenStoredKey(hKeyRoot, lpSubKey, kListingAccess, &hKey);
  if (lResult == ERROR_FILE_NOT_FOUND) {
    return ReportNotFound();
  }
  if (lResult != ERROR_SUCCESS) {
    wprintf(WSTR("RegOpenKeyEx() - Error opening key, error %d\n"), static_cast<int>(lResult));
    return FALSE;
  }
  return DeleteSubkeysThenKey(hKeyRoot, lpSubKey, hKey, false);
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
  const LONG lOpen = OpenStoredKey(hKeyRoot, lpSubKey, kDeleteAccess, &hKey);
  if (lOpen != ERROR_SUCCESS) {
    return lOpen;
  }
  const LONG lResult = DeleteThrough(hKey);
  RegCloseKey(hKey);
  return lResult;
}

BOOL DeleteKeyAndSubkeys(HKEY hKeyRoot, WCHAR* lpSubKey) {
  HKEY hKey = nullptr;
  const LONG lOpen = OpenStoredKey(hKeyRoot, lpSubKey, kLevelAccess, &hKey);
  if (lOpen == ERROR_SUCCESS) {
    return DeleteHeldKey(hKeyRoot, lpSubKey, hKey);
  }
  if (lOpen == ERROR_FILE_NOT_FOUND) {
    // The first attempt found no key to delete, and no open will.
    ReportFirstRefused(lOpen);
    return ReportNotFound();
  }
  return DeleteKeyByPath(hKeyRoot, lpSubKey);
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
