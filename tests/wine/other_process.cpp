// What another process does to the registry while regdel runs: toggles a
// link's value, or replaces the key the walk is inside.
#include "tests/wine/other_process.h"

#include <winternl.h>

#include <string>

#include "regtree/walk_facts.h"
#include "tests/real_registry/scoped_key.h"
#include "tests/wine/registry.h"

// ntdll's holds on a process: every thread of it, and their release.
extern "C" {
NTSTATUS NTAPI NtSuspendProcess(HANDLE ProcessHandle);
NTSTATUS NTAPI NtResumeProcess(HANDLE ProcessHandle);
}

namespace winetest {

HelperReport ToggleLinkValue(const std::wstring& path, const std::wstring& target, HANDLE ready, HANDLE stop) {
  // Bounds that no run of the walk on the small trees here comes near.
  constexpr unsigned long kMaxRounds = 200000;
  constexpr ULONGLONG kMaxMillis = 60000;
  const ULONGLONG start = GetTickCount64();
  HelperReport toggled;
  ScopedKey link;
  LONG status = OpenNoFollow(path, KEY_SET_VALUE | KEY_CREATE_LINK, link);
  if (status != ERROR_SUCCESS) {
    toggled.report = "cannot open the link " + Printable(path) + ": " + std::to_string(status);
    SetEvent(ready);
    return toggled;
  }
  const auto* data = reinterpret_cast<const BYTE*>(target.data());
  const auto size = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  unsigned long rounds = 0;
  const char* failed = nullptr;
  while (rounds < kMaxRounds && GetTickCount64() - start < kMaxMillis &&
         (rounds == 0 || WaitForSingleObject(stop, 0) == WAIT_TIMEOUT)) {
    status = RegDeleteValueW(link.get(), kLinkValueName);
    if (status != ERROR_SUCCESS) {
      failed = "delete";
      break;
    }
    status = RegSetValueExW(link.get(), kLinkValueName, 0, REG_LINK, data, size);
    if (status != ERROR_SUCCESS) {
      failed = "set";
      break;
    }
    if (++rounds == 1) {
      SetEvent(ready);
    }
  }
  if (rounds == 0) {
    SetEvent(ready);
  }
  toggled.report = "toggled " + std::to_string(rounds) + " times";
  if (failed == nullptr) {
    toggled.ok = true;
    return toggled;
  }
  toggled.report += std::string(", then the value's ") + failed + " returned " + std::to_string(status);
  if (status != ERROR_KEY_DELETED || rounds == 0) {
    return toggled;
  }
  // The walk deleted the link: nothing is left to toggle, or to set back.
  toggled.ok = true;
  const ULONGLONG spent = GetTickCount64() - start;
  WaitForSingleObject(stop, spent < kMaxMillis ? static_cast<DWORD>(kMaxMillis - spent) : 0);
  return toggled;
}

namespace {

// The number of subkeys of the open key, or the status that refused it.
LONG CountSubkeys(HKEY key, DWORD& count) {
  count = 0;
  return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          nullptr);
}

// Holds a process from construction to destruction, however the holder
// leaves.
class Held {
 public:
  explicit Held(HANDLE process) : process_(process), status_(NtSuspendProcess(process)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    if (status_ == 0) {
      NtResumeProcess(process_);
    }
  }
  NTSTATUS status() const { return status_; }

 private:
  HANDLE process_;
  NTSTATUS status_;
};

// While the walk is held: checks that it stays inside the key, replaces the
// key's tree and tells what the walk's handle, like the helper's own, will
// find. `key` is the helper's handle to the old key.
bool ReplaceWhileHeld(const std::wstring& path, HANDLE walk, HKEY key, DWORD before, std::string& report) {
  Held held(walk);
  if (held.status() != 0) {
    report = "cannot hold the walk: status " + std::to_string(DosError(held.status()));
    return false;
  }
  // A walk that goes on deletes hundreds of keys in this time.
  DWORD left = 0;
  DWORD later = 0;
  Sleep(50);
  LONG status = CountSubkeys(key, left);
  Sleep(50);
  if (status == ERROR_SUCCESS) {
    status = CountSubkeys(key, later);
  }
  if (status != ERROR_SUCCESS || WaitForSingleObject(walk, 0) != WAIT_TIMEOUT) {
    report = "the walk left the key before it was held: the count returned " + std::to_string(status) +
             (status == ERROR_SUCCESS ? ", and the walk had ended" : "");
    return false;
  }
  report = std::to_string(left) + " of " + std::to_string(before) + " subkeys were left";
  if (later != left) {
    report += ", then " + std::to_string(later) + ": the walk went on while held";
    return false;
  }
  // One subkey left is enough to keep the walk inside; a tenth shows that
  // it was held well inside.
  if (left < before / 10) {
    report += ": the walk was held too late, nearly out of the key";
    return false;
  }
  const std::string failed = RemoveTreeReport(path);
  if (!failed.empty()) {
    report += "; " + failed;
    return false;
  }
  ScopedKey gone;
  status = OpenNoFollow(path, KEY_READ, gone);
  if (status != ERROR_FILE_NOT_FOUND) {
    report += "; the tree is still there after its removal: " + std::to_string(status);
    return false;
  }
  ScopedKey created;
  status = RegCreateKeyExW(HKEY_CURRENT_USER, (path + L"\\new").c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                           nullptr, created.out(), nullptr);
  if (status != ERROR_SUCCESS) {
    report += "; cannot create the key again: " + std::to_string(status);
    return false;
  }
  wchar_t name[realreg::kLongestNameCch];
  DWORD size = realreg::kLongestNameCch;
  status = RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
  report += "; the tree deleted, the key created again with one subkey; a handle held over it then listed " +
            std::to_string(status);
  return true;
}

}  // namespace

HelperReport ReplaceKeyInsideWalk(const std::wstring& path, DWORD walk, HANDLE ready) {
  // Far beyond what the walk takes to reach a key of the trees here.
  constexpr ULONGLONG kMaxMillis = 60000;
  HelperReport replaced;
  const HANDLE process = OpenProcess(PROCESS_SUSPEND_RESUME | SYNCHRONIZE, FALSE, walk);
  ScopedKey key;
  DWORD before = 0;
  LONG status = OpenNoFollow(path, KEY_READ, key);
  if (status == ERROR_SUCCESS) {
    status = CountSubkeys(key.get(), before);
  }
  SetEvent(ready);
  if (process == nullptr || status != ERROR_SUCCESS || before == 0) {
    replaced.report = "cannot watch " + Printable(path) + ": status " + std::to_string(status) + ", " +
                      std::to_string(before) + " subkeys, the walk's process " + (process ? "open" : "not open");
    if (process != nullptr) {
      CloseHandle(process);
    }
    return replaced;
  }
  // The walk is inside once the first of the key's subkeys is gone.
  const ULONGLONG start = GetTickCount64();
  DWORD left = before;
  while (status == ERROR_SUCCESS && left == before && GetTickCount64() - start < kMaxMillis &&
         WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
    status = CountSubkeys(key.get(), left);
  }
  if (status != ERROR_SUCCESS || left == before) {
    replaced.report = "the walk was never seen inside " + Printable(path) + ": the count returned " +
                      std::to_string(status) + " with " + std::to_string(left) + " of " + std::to_string(before) +
                      " subkeys left";
  } else {
    replaced.ok = ReplaceWhileHeld(path, process, key.get(), before, replaced.report);
    replaced.report = "inside " + Printable(path) + ": " + replaced.report;
  }
  CloseHandle(process);
  return replaced;
}

}  // namespace winetest
