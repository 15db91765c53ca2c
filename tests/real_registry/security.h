// A key's own security on the real registry: read as it is, set from a
// descriptor or its text, and the one refusal that every suite makes, which
// makes a key refuse everyone some rights, with another user or the user as
// the key's owner.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/vocabulary.h"

namespace realreg {

// The owner and the DACL, which a refusal changes.
inline constexpr SECURITY_INFORMATION kOwnerAndDacl = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

// The `what` parts of the security of the key stored at `path` (a link
// itself), into `descriptor`; the platform's status.
LONG ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what, std::vector<BYTE>& descriptor);
// Sets the `what` parts of that key's security from `descriptor`, or from
// its text in the platform's descriptor language.
LONG SetSecurity(const std::wstring& path, const void* descriptor, SECURITY_INFORMATION what);
LONG SetSecurity(const std::wstring& path, const wchar_t* sddl, SECURITY_INFORMATION what);

// Makes the key stored at `path` (a link itself) refuse everyone `rights`,
// by a DACL entry that denies them to Everyone, and makes `owner` its
// owner. Everyone keeps every other right, WRITE_DAC and WRITE_OWNER among
// them, so that its security can be set again. The user's own key belongs
// to the Administrators group, which the user is in; another user's key
// belongs to SYSTEM.
LONG Refuse(const std::wstring& path, REGSAM rights, regdel::Owner owner);

}  // namespace realreg
