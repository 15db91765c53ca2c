// A key of the real registry held for a scope: closed when it goes. Beside
// it, the open of a key itself (a link included) and ntdll's status as the
// registry's error code, which every real-registry helper needs.
#pragma once

#include <windows.h>
#include <winternl.h>

#include <string>

namespace realreg {

// Room for the longest key name the platform accepts.
inline constexpr DWORD kLongestNameCch = 512;

class ScopedKey {
 public:
  ScopedKey() = default;
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;
  ~ScopedKey() {
    if (h_ != nullptr) {
      RegCloseKey(h_);
    }
  }
  HKEY* out() { return &h_; }
  HANDLE* outHandle() { return reinterpret_cast<HANDLE*>(&h_); }
  HKEY get() const { return h_; }

 private:
  HKEY h_ = nullptr;
};

// Opens the key itself, a link included, never what a link points to.
inline LONG OpenNoFollow(const std::wstring& path, REGSAM access, ScopedKey& key) {
  return RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), REG_OPTION_OPEN_LINK, access, key.out());
}

inline LONG DosError(NTSTATUS status) { return static_cast<LONG>(RtlNtStatusToDosError(status)); }

}  // namespace realreg
