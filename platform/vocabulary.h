// The words that the stand-in's test-only part and the suites on either
// registry share: the five registry calls the walk makes, and who owns a key
// whose security refuses rights. Plain C++, so that the Windows build
// includes it without the stand-in; the product never does.
#pragma once

namespace regdel {

// The registry calls the walk makes, by the platform function behind each:
// RegOpenKeyExW, NtDeleteKey through a handle, RegEnumKeyExW,
// RegQueryValueExW and RegCloseKey.
enum class Op { OpenKey, DeleteKey, EnumKey, QueryValue, CloseKey };

// Who owns a key whose security refuses rights: the user, or another user
// (SYSTEM, say), whose key the user's implicit owner rights never reach.
// Wine grants a key's owner DELETE whatever its DACL says, but only to an
// open that asks for no key right beside it.
enum class Owner { kUser, kOther };

}  // namespace regdel
