// A key's own security on the real registry.
#include "tests/real_registry/security.h"

#include <sddl.h>

#include <cwchar>

#include "tests/real_registry/scoped_key.h"

namespace realreg {

// On a failed open this returns the open's status and leaves `descriptor` as it was. Otherwise it
// asks twice: the first call passes no buffer and only learns the size, the second fills the
// resized vector and gives the result.
LONG ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what, std::vector<BYTE>& descriptor) {
  ScopedKey key;
  LONG status = OpenNoFollow(path, READ_CONTROL, key);
  if (status != ERROR_SUCCESS) {
    return status;
  }
  DWORD size = 0;
  RegGetKeySecurity(key.get(), what, nullptr, &size);
  descriptor.resize(size);
  return RegGetKeySecurity(key.get(), what, descriptor.data(), &size);
}

LONG SetSecurity(const std::wstring& path, const void* descriptor, SECURITY_INFORMATION what) {
  ScopedKey key;
  LONG status = OpenNoFollow(path, WRITE_DAC | WRITE_OWNER, key);
  if (status == ERROR_SUCCESS) {
    // The platform's parameter is not const, hence the cast.
    status = RegSetKeySecurity(key.get(), what, const_cast<void*>(descriptor));
  }
  return status;
}

LONG SetSecurity(const std::wstring& path, const wchar_t* sddl, SECURITY_INFORMATION what) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, nullptr)) {
    return static_cast<LONG>(GetLastError());
  }
  // `descriptor` is an untyped pointer, so this picks the overload above, not this one again.
  const LONG status = SetSecurity(path, descriptor, what);
  // The conversion allocated the descriptor, and the caller must free it, whatever the status.
  LocalFree(descriptor);
  return status;
}

LONG Refuse(const std::wstring& path, REGSAM rights, regdel::Owner owner) {
  wchar_t sddl[96];
  // Entries are checked in order, so the denial must precede the full grant. KEY_READ for the user
  // gives O:BAD:(D;;0x20019;;;WD)(A;;KA;;;WD).
  std::swprintf(sddl, sizeof sddl / sizeof sddl[0], L"O:%lsD:(D;;0x%lx;;;WD)(A;;KA;;;WD)",
                owner == regdel::Owner::kUser ? L"BA" : L"SY", static_cast<unsigned long>(rights));
  return SetSecurity(path, sddl, kOwnerAndDacl);
}

}  // namespace realreg
