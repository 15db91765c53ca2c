// Link states that only a hive file holds, on the real registry.
#include "tests/real_registry/hive.h"

#include <gtest/gtest.h>
#include <sddl.h>

#include <cstddef>

#include "tests/support/link_value.h"

namespace realreg {
namespace {

bool EnablePrivilege(const wchar_t* name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  const bool enabled = LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) &&
                       AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    ADD_FAILURE() << "OpenProcessToken failed";
    return {};
  }
  BYTE buffer[256];
  DWORD size = 0;
  std::wstring sid;
  wchar_t* text = nullptr;
  if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
    sid = text;
    LocalFree(text);
  } else {
    ADD_FAILURE() << "cannot read the user's SID";
  }
  CloseHandle(token);
  return sid;
}

}  // namespace

std::wstring NativePath(const std::wstring& path) {
  static const std::wstring sid = UserSid();
  return L"\\Registry\\User\\" + sid + L"\\" + path;
}

std::string HexBytes(const std::wstring& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  for (std::size_t i = 0; i < text.size() * sizeof(wchar_t); ++i) {
    hex += i == 0 ? "" : ",";
    hex += kHex[bytes[i] >> 4];
    hex += kHex[bytes[i] & 15];
  }
  return hex;
}

std::string LinkKeysText(const LinkKeys& link) {
  std::string text = "[" + link.key + "] 0\n#link\n";
  if (link.withValue) {
    text +=
        "\"" + support::LinkValueAscii() + "\"=hex(" + std::to_string(link.type) + "):" + HexBytes(link.target) + "\n";
  }
  for (const std::string& name : link.ownValues) {
    text.append("\"").append(name).append("\"=\"").append(name).append("\"\n");
  }
  for (const std::string& name : link.ownSubkeys) {
    text += "\n[" + (link.key.empty() ? name : link.key + "\\\\" + name) + "] 0\n";
  }
  return text;
}

std::string HiveText(const std::string& keys) {
  // The platform refuses a hive of another architecture than the prefix's:
  // a 64-bit prefix runs 32-bit programs too, a 32-bit one only them.
  BOOL wow64 = FALSE;
  const bool win64 = sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
  return std::string("WINE REGISTRY Version 2\n\n#arch=") + (win64 ? "win64" : "win32") + "\n\n" + keys;
}

LONG LoadHiveText(const std::wstring& path, const std::string& text) {
  // Loading a hive takes both privileges, which the platform grants but
  // leaves disabled.
  if (!EnablePrivilege(L"SeRestorePrivilege") || !EnablePrivilege(L"SeBackupPrivilege")) {
    return ERROR_PRIVILEGE_NOT_HELD;
  }
  wchar_t directory[MAX_PATH];
  wchar_t file[MAX_PATH];
  if (GetTempPathW(MAX_PATH, directory) == 0 || GetTempFileNameW(directory, L"hiv", 0, file) == 0) {
    return static_cast<LONG>(GetLastError());
  }
  HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool saved = out != INVALID_HANDLE_VALUE &&
                     WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
  }
  // The platform reads the whole file at the load and keeps no hold on it.
  const LONG status = saved ? RegLoadKeyW(HKEY_CURRENT_USER, path.c_str(), file) : ERROR_WRITE_FAULT;
  DeleteFileW(file);
  return status;
}

}  // namespace realreg
