// Bounded copy of a wide string into a buffer of known capacity.
#include "text/string_copy.h"

#include "text/string_copy_limit.h"

HRESULT StringCchCopyLimitedW(WCHAR* pszDest, std::size_t cchDest, const WCHAR* pszSrc, std::size_t cchLimit) {
  if (cchDest == 0 || cchDest > STRSAFE_MAX_CCH) {
    return E_INVALIDARG;
  }
  HRESULT hr = S_OK;
  while (cchDest != 0 && cchLimit != 0 && *pszSrc != 0) {
    *pszDest++ = *pszSrc++;
    --cchDest;
    --cchLimit;
  }
  if (cchDest == 0) {
    // Out of room: the terminator takes the place of the last character.
    --pszDest;
    hr = STRSAFE_E_INSUFFICIENT_BUFFER;
  } else if (*pszSrc != 0) {
    // The copy limit ran out first (for StringCchCopyW only a full-size
    // buffer allows that): the source was still cut, and saying S_OK would
    // hide it.
    hr = STRSAFE_E_INSUFFICIENT_BUFFER;
  }
  *pszDest = 0;
  return hr;
}

HRESULT StringCchCopyW(WCHAR* pszDest, std::size_t cchDest, const WCHAR* pszSrc) {
  return StringCchCopyLimitedW(pszDest, cchDest, pszSrc, STRSAFE_MAX_CCH - 1);
}
