// The tests' own view of the real registry under HKEY_CURRENT_USER.
#include "tests/wine/registry.h"

#include <gtest/gtest.h>
#include <sddl.h>
#include <winternl.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <utility>

#include "tests/wine/key_handle.h"

// ntdll's key calls, which take a counted name relative to a parent handle.
// NtDeleteKey, which deletes the key behind a handle (the one way to delete
// a link rather than the key it points to), comes with the platform's
// header through the tree plans'.
extern "C" {
NTSTATUS NTAPI NtCreateKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes,
                           ULONG TitleIndex, PUNICODE_STRING Class, ULONG CreateOptions, PULONG Disposition);
NTSTATUS NTAPI NtOpenKey(PHANDLE KeyHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes);
NTSTATUS NTAPI NtQueryKey(HANDLE KeyHandle, int KeyInformationClass, PVOID KeyInformation, ULONG Length,
                          PULONG ResultLength);
}

namespace winetest {
namespace {

// Returns true just when the privilege is in force afterwards. It is enabled on the process's own
// token, and nothing here disables it again, so it lasts for the rest of the process.
bool EnablePrivilege(const wchar_t* name) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
    return false;
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges returns TRUE even when the token lacks the privilege and tells this only
  // through GetLastError (ERROR_NOT_ALL_ASSIGNED). The last error is therefore part of the
  // condition, and it is read before CloseHandle can change it.
  const bool enabled = LookupPrivilegeValueW(nullptr, name, &privileges.Privileges[0].Luid) &&
                       AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
                       GetLastError() == ERROR_SUCCESS;
  CloseHandle(token);
  return enabled;
}

constexpr int kKeyNameInformation = 3;
constexpr ULONG kCaseInsensitive = 0x40;  // OBJ_CASE_INSENSITIVE
constexpr ULONG kOpenLink = 0x100;        // OBJ_OPENLINK

// A UNICODE_STRING over the caller's characters, without a copy: the string passed in must outlive
// this object, and this object must outlive the attributes that Below returns, which point at
// `text`. Lengths are in bytes and count NUL units like any other, so a three-unit name with a NUL
// in the middle has length 6. As a USHORT holds them, a name must stay under 32768 units.
struct CountedName {
  explicit CountedName(const std::wstring& name)
      : text{static_cast<USHORT>(name.size() * sizeof(wchar_t)), static_cast<USHORT>(name.size() * sizeof(wchar_t)),
             const_cast<wchar_t*>(name.data())} {}
  OBJECT_ATTRIBUTES Below(HKEY parent, ULONG attributes) {
    OBJECT_ATTRIBUTES below{};
    below.Length = sizeof below;
    below.RootDirectory = parent;
    below.ObjectName = &text;
    // Registry names compare without case, so each lookup made through these attributes does the
    // same as the Win32 calls used at the root.
    below.Attributes = kCaseInsensitive | attributes;
    return below;
  }
  UNICODE_STRING text;
};

// The key `name` below `parent`, by its counted name; at the root, `name` is
// a path. `follow` opens what a link points to instead of the link.
LONG Open(HKEY parent, const std::wstring& name, REGSAM access, bool follow, KeyHandle& key) {
  // HKEY_CURRENT_USER is a predefined constant that the Win32 calls resolve, not a handle ntdll
  // could take as a root directory. This branch passes a terminated string, so a path given at the
  // root cannot carry a NUL unit; such names are reached below an open parent.
  if (parent == HKEY_CURRENT_USER) {
    return RegOpenKeyExW(parent, name.c_str(), follow ? 0 : REG_OPTION_OPEN_LINK, access, key.out());
  }
  CountedName counted(name);
  OBJECT_ATTRIBUTES attributes = counted.Below(parent, follow ? 0 : kOpenLink);
  // Translated so that both branches return the same kind of code: callers compare the result with
  // ERROR_FILE_NOT_FOUND whichever way the key was opened.
  return DosError(NtOpenKey(key.outHandle(), access, &attributes));
}

// The platform's full name of the open key.
std::wstring FullName(HKEY key) {
  // The answer is a ULONG with the name's length in bytes, then the name without a terminator.
  // 4096 bytes leave room for (4096 - 4) / 2 = 2046 units; a longer name makes the query fail,
  // which is recorded as a test failure and gives an empty name.
  std::vector<BYTE> buffer(4096);
  ULONG size = 0;
  if (NtQueryKey(key, kKeyNameInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &size) != 0) {
    ADD_FAILURE() << "NtQueryKey failed";
    return {};
  }
  const auto* info = reinterpret_cast<const ULONG*>(buffer.data());
  return std::wstring(reinterpret_cast<const wchar_t*>(info + 1), info[0] / sizeof(wchar_t));
}

// A key is a link when opening it as usual reaches another key, or none.
bool IsLink(HKEY parent, const std::wstring& name, HKEY self) {
  // `self` must have been opened without following links, or both names would be the target's and
  // no link would be noticed. A failure to follow counts as a link whatever its status, which
  // covers a link to a missing key; Read comes here only after it has opened the key itself for
  // reading.
  KeyHandle followed;
  if (Open(parent, name, KEY_QUERY_VALUE, true, followed) != ERROR_SUCCESS) {
    return true;
  }
  return FullName(followed.get()) != FullName(self);
}

std::wstring Child(const std::wstring& path, const std::wstring& name) { return path + L"\\" + name; }

// Gives all the names before the caller acts on any of them. Remove depends on this: deleting a
// subkey while enumerating would shift the indexes of the rest, and some would be skipped.
std::vector<std::wstring> SubkeyNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[kNameCch];
    // Set anew in each round, since the call replaces the buffer's capacity with the length of the
    // name it returned. The name is then built from that length, which keeps a NUL unit inside it.
    DWORD size = kNameCch;
    const LONG status = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      ADD_FAILURE() << "RegEnumKeyExW failed with " << status;
      break;
    }
    names.emplace_back(name, size);
  }
  return names;
}

std::vector<Value> Values(HKEY key) {
  std::vector<Value> values;
  DWORD maxName = 0;
  DWORD maxData = 0;
  // Asks for the longest name and the largest data first, so one buffer size fits each value of
  // the key. The key must not change between this call and the loop: a value that grew meanwhile
  // would no longer fit and would be recorded as a failure.
  if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &maxName, &maxData, nullptr,
                       nullptr) != ERROR_SUCCESS) {
    ADD_FAILURE() << "RegQueryInfoKeyW failed";
    return values;
  }
  for (DWORD index = 0;; ++index) {
    // The longest name is reported without its terminator, but the enumeration writes one, hence
    // the extra unit. For a longest name of 2 units the buffer has 3, and the length that comes
    // back, 2 or less, cuts the string to the name itself.
    std::wstring name(maxName + 1, L'\0');
    DWORD nameSize = maxName + 1;
    Value value;
    value.data.resize(maxData);
    DWORD dataSize = maxData;
    const LONG status =
        RegEnumValueW(key, index, name.data(), &nameSize, nullptr, &value.type, value.data.data(), &dataSize);
    if (status == ERROR_NO_MORE_ITEMS) {
      break;
    }
    if (status != ERROR_SUCCESS) {
      ADD_FAILURE() << "RegEnumValueW failed with " << status;
      break;
    }
    name.resize(nameSize);
    value.name = std::move(name);
    value.data.resize(dataSize);
    values.push_back(std::move(value));
  }
  return values;
}

// Reads the key `opened` below `parent` (a counted name, or at the root a
// path), printed as `path`, under the name `name`.
std::optional<Key> Read(HKEY parent, const std::wstring& opened, const std::wstring& name, const std::wstring& path) {
  KeyHandle handle;
  const LONG status = Open(parent, opened, KEY_READ, false, handle);
  if (status == ERROR_FILE_NOT_FOUND) {
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "cannot read " << Printable(path) << ": " << status;
    return std::nullopt;
  }
  Key key;
  key.name = name;
  key.values = Values(handle.get());
  // A link is recorded with its values and its target, and the reading stops there: subkeys of its
  // own are not listed. `link` stays empty when the link has no value, and its printed line then
  // has no arrow.
  if (IsLink(parent, opened, handle.get())) {
    for (const Value& value : key.values) {
      if (CompareStringOrdinal(value.name.c_str(), -1, kLinkValue, -1, TRUE) == CSTR_EQUAL) {
        key.link.assign(reinterpret_cast<const wchar_t*>(value.data.data()), value.data.size() / sizeof(wchar_t));
      }
    }
    return key;
  }
  for (const std::wstring& subkey : SubkeyNames(handle.get())) {
    // The subkey is opened by its counted name below this handle, so names that no path string can
    // carry are read too. The joined path serves messages only.
    if (auto child = Read(handle.get(), subkey, subkey, Child(path, subkey))) {
      key.subkeys.push_back(std::move(*child));
    }
  }
  return key;
}

// Prints a value as name:type:data. A REG_DWORD of 1 named v becomes v:4:01000000, its bytes in
// stored order. Strings are printed with every stored unit, so "ab" written by SetString shows its
// terminator as a visible symbol, and a string stored without one gives a different line.
std::string ValueText(const Value& value) {
  std::string text = Printable(value.name) + ":" + std::to_string(value.type) + ":";
  if (value.type == REG_SZ || value.type == REG_LINK) {
    const auto* chars = reinterpret_cast<const wchar_t*>(value.data.data());
    return text + "\"" + Printable(std::wstring(chars, value.data.size() / sizeof(wchar_t))) + "\"";
  }
  static const char kHex[] = "0123456789abcdef";
  for (BYTE byte : value.data) {
    text += kHex[byte >> 4];
    text += kHex[byte & 15];
  }
  return text;
}

// Writes one line per key, a key before its subkeys. Each line starts with the full path and holds
// the link target and the values, so comparing lines is enough to find a key that was added, lost
// or altered.
void AppendTreeLines(const Key& key, const std::wstring& path, std::vector<std::string>& lines) {
  std::string line = Printable(path);
  if (!key.link.empty()) {
    line += " -> " + Printable(key.link);
  }
  for (const Value& value : key.values) {
    line += " " + ValueText(value);
  }
  lines.push_back(std::move(line));
  for (const Key& subkey : key.subkeys) {
    AppendTreeLines(subkey, Child(path, subkey.name), lines);
  }
}

std::wstring UserSid() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
    ADD_FAILURE() << "OpenProcessToken failed";
    return {};
  }
  // TokenUser puts the structure and the SID it points to into this one buffer. A SID takes at
  // most 68 bytes, so 256 hold both and no size query is needed.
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

// The conversion returns a self-relative descriptor, one block without pointers to the outside, so
// copying `size` bytes gives a complete one that remains valid after LocalFree. A malformed string
// fails the test and gives an empty vector.
std::vector<BYTE> Descriptor(const wchar_t* sddl) {
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ULONG size = 0;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &descriptor, &size)) {
    ADD_FAILURE() << "bad security descriptor " << Printable(sddl);
    return {};
  }
  const auto* bytes = static_cast<const BYTE*>(descriptor);
  std::vector<BYTE> copy(bytes, bytes + size);
  LocalFree(descriptor);
  return copy;
}

// The same two parts are saved and set, so Restore puts back what Refuse replaced and touches
// nothing else of the key's security.
constexpr SECURITY_INFORMATION kOwnerAndDacl = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;

LONG SetSecurity(const std::wstring& path, std::vector<BYTE> descriptor) {
  KeyHandle handle;
  // Asks for just the two rights that Refuse leaves to everyone, so this open still works on a
  // restricted key. Links are not followed: the security changed is the link's own, never its
  // target's.
  LONG status = OpenNoFollow(path, WRITE_DAC | WRITE_OWNER, handle);
  if (status == ERROR_SUCCESS) {
    status = RegSetKeySecurity(handle.get(), kOwnerAndDacl, descriptor.data());
  }
  return status;
}

// Deletes the key `name` below `parent` (at the root, a path) with its
// subkeys, each reached through its parent's handle, as far as it can.
// Returns the first failure, or nothing.
std::string Remove(HKEY parent, const std::wstring& name, const std::wstring& path) {
  KeyHandle handle;
  const LONG status = Open(parent, name, KEY_READ | DELETE, false, handle);
  if (status == ERROR_FILE_NOT_FOUND) {
    return {};
  }
  if (status != ERROR_SUCCESS) {
    return "cannot open " + Printable(path) + " to remove it: " + std::to_string(status);
  }
  std::string failed;
  for (const std::wstring& subkey : SubkeyNames(handle.get())) {
    std::string failure = Remove(handle.get(), subkey, Child(path, subkey));
    // A failure does not stop the loop, so the siblings are still removed. The first message is
    // kept because later ones tend to be its consequence: if a subkey cannot be deleted, its
    // parent then fails too for not being empty.
    if (failed.empty()) {
      failed = std::move(failure);
    }
  }
  const NTSTATUS deleted = NtDeleteKey(handle.get());
  if (deleted != 0 && failed.empty()) {
    failed = "cannot remove " + Printable(path) + ": status " + std::to_string(DosError(deleted));
  }
  return failed;
}

// A hive file in the platform's text format (as it saves one) whose root is
// the link as `link` plans it, pointing at the native path `target`: its
// value of the plan's type, or none; its own string values (each holding
// its name), and its own subkeys. Names are ASCII.
std::string LinkHive(const support::LinkPlan& link, const std::wstring& target) {
  const auto ascii = [](const std::u16string& name) { return std::string(name.begin(), name.end()); };
  std::string text = HiveHeader() + "[] 0\n#link\n";
  if (!link.withoutValue) {
    text += "\"SymbolicLinkValue\"=hex(" + std::to_string(link.valueType) + "):" + HexBytes(target) + "\n";
  }
  for (const std::u16string& name : link.ownValues) {
    text += "\"" + ascii(name) + "\"=\"" + ascii(name) + "\"\n";
  }
  for (const std::u16string& name : link.ownSubkeys) {
    text += "\n[" + ascii(name) + "] 0\n";
  }
  return text;
}

// Loads the hive file of `text` at `path`, which must be absent.
void LoadHive(const std::wstring& path, const std::string& text) {
  ASSERT_EQ(LoadHiveText(path, text), ERROR_SUCCESS) << "cannot load a link at " << Printable(path);
}

}  // namespace

// Lists the bytes as they lie in memory, low byte first and without a terminator: the two units of
// "\R" give 5c,00,52,00. An empty text gives an empty list.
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

std::string HiveHeader() {
  BOOL wow64 = FALSE;
  // Names the system's architecture rather than the program's: a 32-bit build running under WOW64
  // also writes win64. The WOW64 question is asked only where pointers are not 8 bytes.
  const bool win64 = sizeof(void*) == 8 || (IsWow64Process(GetCurrentProcess(), &wow64) && wow64);
  return std::string("WINE REGISTRY Version 2\n\n#arch=") + (win64 ? "win64" : "win32") + "\n\n";
}

// Goes through a temporary file because RegLoadKeyW takes a file name, not data. It returns a
// status instead of failing the test, so a caller can decide what a refused load means.
LONG LoadHiveText(const std::wstring& path, const std::string& text) {
  // Loading a hive takes both privileges, which the platform grants but
  // leaves disabled.
  if (!EnablePrivilege(L"SeRestorePrivilege") || !EnablePrivilege(L"SeBackupPrivilege")) {
    return ERROR_PRIVILEGE_NOT_HELD;
  }
  wchar_t directory[MAX_PATH];
  wchar_t file[MAX_PATH];
  // With 0 as its number, GetTempFileNameW picks an unused name and creates the file, which
  // CREATE_ALWAYS then overwrites. From here on the file exists and must be deleted, whether or
  // not the write and the load succeed.
  if (GetTempPathW(MAX_PATH, directory) == 0 || GetTempFileNameW(directory, L"hiv", 0, file) == 0) {
    return static_cast<LONG>(GetLastError());
  }
  HANDLE out = CreateFileW(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  const bool saved = out != INVALID_HANDLE_VALUE &&
                     WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
                     written == text.size();
  // The file was opened without sharing, so it has to be closed before RegLoadKeyW can open it.
  if (out != INVALID_HANDLE_VALUE) {
    CloseHandle(out);
  }
  // The platform reads the whole file at the load and keeps no hold on it.
  const LONG status = saved ? RegLoadKeyW(HKEY_CURRENT_USER, path.c_str(), file) : ERROR_WRITE_FAULT;
  DeleteFileW(file);
  return status;
}

// Copies unit by unit. wchar_t has 16 bits on this platform, so surrogate pairs and NUL units pass
// through unchanged.
std::wstring Wide(const std::u16string& text) { return {text.begin(), text.end()}; }

std::u16string Utf16(const std::wstring& text) { return {text.begin(), text.end()}; }

std::string Printable(const std::wstring& text) {
  // WideCharToMultiByte treats a length of 0 as an error, so the empty text is answered before the
  // call.
  if (text.empty()) {
    return {};
  }
  std::wstring visible = text;
  for (wchar_t& unit : visible) {
    // A NUL would cut the text short wherever it is printed as a C string; the symbol U+2400
    // stands in for it, so such names remain distinguishable in messages and tree lines.
    unit = unit == L'\0' ? L'\u2400' : unit;
  }
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, visible.data(), static_cast<int>(visible.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, visible.data(), static_cast<int>(visible.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

// Creates the missing keys along the path as well, and accepts a key that is already there. A plan
// may therefore name just the deepest key: a\b also makes a.
void CreateKey(const std::wstring& path) {
  KeyHandle handle;
  const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                      nullptr, handle.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(path);
}

// Creates `path` as CreateKey does, then each of `names` one level below the one before. An
// element is a single key name, which may hold NUL units.
void CreateNamed(const std::wstring& path, const std::vector<std::wstring>& names) {
  KeyHandle parent;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                nullptr, parent.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(path);
  std::wstring created = path;
  for (const std::wstring& name : names) {
    created = Child(created, name);
    CountedName counted(name);
    OBJECT_ATTRIBUTES attributes = counted.Below(parent.get(), 0);
    KeyHandle child;
    status =
        DosError(NtCreateKey(child.outHandle(), KEY_WRITE, &attributes, 0, nullptr, REG_OPTION_NON_VOLATILE, nullptr));
    ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create " << Printable(created);
    // The new key becomes the parent for the next name, and the old parent's handle passes to
    // `child`, which ends with this round.
    std::swap(*parent.out(), *child.out());
  }
}

void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& data) {
  // Counts the terminator, as REG_SZ data normally has one: "ab" is stored as 6 bytes. SetText
  // stores the bare units instead, 4 bytes for the same text, under whatever type it is given.
  const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_SZ, data.c_str(), bytes);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

void SetText(const std::wstring& path, const std::wstring& name, DWORD type, const std::wstring& text) {
  const auto bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), type, text.data(), bytes);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

void SetDword(const std::wstring& path, const std::wstring& name, DWORD data) {
  const LONG status = RegSetKeyValueW(HKEY_CURRENT_USER, path.c_str(), name.c_str(), REG_DWORD, &data, sizeof data);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot set " << Printable(name) << " on " << Printable(path);
}

std::wstring NativePath(const std::wstring& path) {
  static const std::wstring sid = UserSid();
  return L"\\Registry\\User\\" + sid + L"\\" + path;
}

void CreateLink(const std::wstring& path, const std::wstring& target) {
  KeyHandle handle;
  LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_CREATE_LINK,
                                KEY_WRITE | KEY_CREATE_LINK, nullptr, handle.out(), nullptr);
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot create the link " << Printable(path);
  // The link's data is the bare path: no terminator.
  status = RegSetValueExW(handle.get(), kLinkValue, 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                          static_cast<DWORD>(target.size() * sizeof(wchar_t)));
  ASSERT_EQ(status, ERROR_SUCCESS) << "cannot point " << Printable(path) << " at " << Printable(target);
}

// Unlike CreateLink, which writes REG_LINK through the API, this gets its value's type from a hive
// file. It does not create the parent key, as LoadLink does, so the parent must be there.
void CreateLinkOfType(const std::wstring& path, const std::wstring& target, DWORD type) {
  ASSERT_NO_FATAL_FAILURE(LoadHive(path, LinkHive(support::LinkPlan().OfType(type), target)));
}

void LoadLink(const support::LinkPlan& link) {
  const std::wstring path = Wide(link.path);
  // A hive is loaded below a key that is there.
  ASSERT_NO_FATAL_FAILURE(CreateKey(path.substr(0, path.rfind(L'\\'))));
  ASSERT_NO_FATAL_FAILURE(LoadHive(path, LinkHive(link, NativePath(Wide(link.to)))));
}

std::optional<Key> ReadTree(const std::wstring& path) {
  const std::size_t slash = path.rfind(L'\\');
  // The root's name is the last part of its path: TestDir for Software\TestDir. A path without a
  // separator is its own name.
  return Read(HKEY_CURRENT_USER, path, slash == std::wstring::npos ? path : path.substr(slash + 1), path);
}

std::vector<std::string> TreeLines(const std::optional<Key>& tree, const std::wstring& path) {
  std::vector<std::string> lines;
  if (tree) {
    AppendTreeLines(*tree, path, lines);
  }
  return lines;
}

// Compares the lines as sets, so the order in which keys were enumerated does not matter. Expected
// a, b against actual b, c gives "missing: a" and "unexpected: c". A key whose value changed
// appears twice, with its old line and its new one.
std::vector<std::string> Changes(const std::vector<std::string>& expected, const std::vector<std::string>& actual) {
  const std::set<std::string> want(expected.begin(), expected.end());
  const std::set<std::string> got(actual.begin(), actual.end());
  std::vector<std::string> changes;
  for (const std::string& line : expected) {
    if (got.count(line) == 0) {
      changes.push_back("missing: " + line);
    }
  }
  for (const std::string& line : actual) {
    if (want.count(line) == 0) {
      changes.push_back("unexpected: " + line);
    }
  }
  return changes;
}

// Saves the present owner and access list, then replaces them. The key must exist already, and the
// result has to reach Restore, since it is the only record of the former state.
SavedSecurity Refuse(const std::wstring& path, REGSAM rights, support::Owner owner) {
  SavedSecurity saved{path, {}};
  {
    KeyHandle handle;
    LONG status = OpenNoFollow(path, READ_CONTROL, handle);
    EXPECT_EQ(status, ERROR_SUCCESS) << "cannot open " << Printable(path);
    DWORD size = 0;
    // Called without a buffer to learn the size. It is expected to report that the buffer is too
    // small, so its status is not looked at; the second call's is.
    RegGetKeySecurity(handle.get(), kOwnerAndDacl, nullptr, &size);
    saved.descriptor.resize(size);
    status = RegGetKeySecurity(handle.get(), kOwnerAndDacl, saved.descriptor.data(), &size);
    EXPECT_EQ(status, ERROR_SUCCESS) << "cannot read the security of " << Printable(path);
  }
  // Everyone is denied the rights and keeps the others, WRITE_DAC and
  // WRITE_OWNER among them, so that Restore can undo it. The user's own
  // key belongs to the Administrators group, which the user is in; another
  // user's to SYSTEM.
  wchar_t sddl[96];
  // For DELETE and the user's own key this gives O:BAD:(D;;0x10000;;;WD)(A;;KA;;;WD). Entries are
  // evaluated in order, so the denial must precede the grant of full access, which would otherwise
  // satisfy the request first.
  std::swprintf(sddl, sizeof sddl / sizeof sddl[0], L"O:%lsD:(D;;0x%lx;;;WD)(A;;KA;;;WD)",
                owner == support::Owner::kUser ? L"BA" : L"SY", static_cast<unsigned long>(rights));
  const LONG status = SetSecurity(path, Descriptor(sddl));
  EXPECT_EQ(status, ERROR_SUCCESS) << "cannot restrict " << Printable(path);
  return saved;
}

void Restore(const SavedSecurity& saved) {
  const LONG status = SetSecurity(saved.path, saved.descriptor);
  // The program under test may have deleted the key, and then there is nothing to restore.
  EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
      << "cannot restore the security of " << Printable(saved.path) << ": " << status;
}

// Call it after BuildTree: each refusal opens its key, and creating keys or values below a
// restricted one could be refused.
std::vector<SavedSecurity> RefuseAll(const support::TreePlan& plan) {
  std::vector<SavedSecurity> saved;
  for (const support::Refusal& refusal : plan.Refusals()) {
    saved.push_back(Refuse(Wide(refusal.path), refusal.rights, refusal.owner));
  }
  return saved;
}

// Keys come first, so that no planned key is created through one of the plan's own links and ends
// up in the link's target. Values follow once the keys and links they sit on exist.
void BuildTree(const support::TreePlan& plan) {
  for (const std::u16string& path : plan.keys) {
    const std::wstring wide = Wide(path);
    // The names from the first that holds a NUL unit on are created by
    // their counted names, below the part of the path a string carries.
    const std::size_t nul = wide.find(L'\0');
    if (nul == std::wstring::npos) {
      ASSERT_NO_FATAL_FAILURE(CreateKey(wide));
      continue;
    }
    // Take Software\T\x?y\z with a NUL at the question mark, index 12. The last separator before
    // it is at 10, so Software\T is created as a path, and the loop cuts x?y (11 to 14) and z (15
    // to 16) as counted names. It ends at begin = 17, past the size of 16.
    const std::size_t cut = wide.rfind(L'\\', nul);
    ASSERT_NE(cut, std::wstring::npos) << "a NUL unit in the first name of " << Printable(wide);
    std::vector<std::wstring> names;
    for (std::size_t begin = cut + 1; begin <= wide.size();) {
      const std::size_t end = std::min(wide.find(L'\\', begin), wide.size());
      names.push_back(wide.substr(begin, end - begin));
      begin = end + 1;
    }
    ASSERT_NO_FATAL_FAILURE(CreateNamed(wide.substr(0, cut), names));
  }
  for (const support::LinkPlan& link : plan.links) {
    if (link.FromHive()) {
      ASSERT_NO_FATAL_FAILURE(LoadLink(link));
    } else {
      ASSERT_NO_FATAL_FAILURE(CreateLink(Wide(link.path), NativePath(Wide(link.to))));
    }
  }
  for (const support::ValuePlan& value : plan.values) {
    if (value.type == REG_DWORD) {
      ASSERT_NO_FATAL_FAILURE(SetDword(Wide(value.path), Wide(value.name), value.number));
    } else if (value.type == REG_SZ) {
      ASSERT_NO_FATAL_FAILURE(SetString(Wide(value.path), Wide(value.name), Wide(value.text)));
    } else {
      ASSERT_NO_FATAL_FAILURE(SetText(Wide(value.path), Wide(value.name), value.type, Wide(value.text)));
    }
  }
  for (const std::u16string& path : plan.linkValued) {
    // A string value under the link value's name does not turn a key into a link. IsLink goes by
    // where opening the key leads, not by this value, so ReadTree does not mistake the one for the
    // other.
    ASSERT_NO_FATAL_FAILURE(SetString(Wide(path), kLinkValue, L""));
  }
}

// A failure is recorded but does not end the test, so the cleanup that follows still runs. An
// absent tree passes.
void RemoveTree(const std::wstring& path) {
  const std::string failed = Remove(HKEY_CURRENT_USER, path, path);
  EXPECT_TRUE(failed.empty()) << failed;
}

// For a helper process, which sends its findings back as text: the failure is returned for the
// report instead of being recorded as a test failure.
std::string RemoveTreeReport(const std::wstring& path) { return Remove(HKEY_CURRENT_USER, path, path); }

}  // namespace winetest
