// Bounded copy of a wide string into a buffer of known capacity.
#include "text/string_copy.h"

HRESULT StringCchCopyW(WCHAR* pszDest, std::size_t cchDest, const WCHAR* pszSrc) {
  if (cchDest == 0 || cchDest > STRSAFE_MAX_CCH) {
    return E_INVALIDARG;
  }
  HRESULT hr = S_OK;
  std::size_t cchToCopy = STRSAFE_MAX_CCH - 1;
  while (cchDest != 0 && cchToCopy != 0 && *pszSrc != 0) {
    *pszDest++ = *pszSrc++;
    --cchDest;
    --cchToCopy;
  }
  if (cchDest == 0) {
    // Out of room: the terminator takes the place of the last character.
    --pszDest;
    hr = STRSAFE_E_INSUFFICIENT_BUFFER;
  } else if (*pszSrc != 0) {
    // The copy limit ran out first, which only a full-size buffer allows:
    // the source was still cut, and saying S_OK would hide it.
    hr = STRSAFE_E_INSUFFICIENT_BUFFER;
  }
  *pszDest = 0;
  return hr;
}
