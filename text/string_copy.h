// Bounded copy of a wide string into a buffer of known capacity.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

// The largest capacity accepted, in characters.
constexpr std::size_t STRSAFE_MAX_CCH = 2147483647;

// The source did not fit and was cut.
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007AU);

// The platform's values, which callers compare results with: checked in
// every build, the Windows one against the platform's own headers.
static_assert(S_OK == 0);
static_assert(static_cast<std::uint32_t>(E_INVALIDARG) == 0x80070057U);
static_assert(static_cast<std::uint32_t>(STRSAFE_E_INSUFFICIENT_BUFFER) == 0x8007007AU);
static_assert(STRSAFE_MAX_CCH == 0x7FFFFFFFU);

// Copies pszSrc into pszDest, which holds cchDest characters, terminator
// included. S_OK: copied whole. STRSAFE_E_INSUFFICIENT_BUFFER: cut to
// cchDest - 1 characters and terminated. E_INVALIDARG: cchDest is 0 or above
// STRSAFE_MAX_CCH, and pszDest is left untouched.
HRESULT StringCchCopyW(WCHAR* pszDest, std::size_t cchDest, const WCHAR* pszSrc);
