// The words that the stand-in and the suites on either registry share: the
// five registry calls that the walk makes and their names, who owns a key
// whose security refuses rights, and the rule that decides what such a
// key's owner may still do. It is plain C++ with no platform header, so
// that the Windows build includes it without the stand-in. The product
// never includes it.
//
// The owner rule lives here, and not in tests/support, because the stand-in
// answers its opens by it and the stand-in's library must not depend on the
// tests. tests/support/tree_plan.h re-exports it for the suites.
#pragma once

#include <cstdint>

namespace regdel {

// The registry calls the walk makes, by the platform function behind each:
// RegOpenKeyExW, NtDeleteKey through a handle, RegEnumKeyExW,
// RegQueryValueExW and RegCloseKey.
enum class Op { OpenKey, DeleteKey, EnumKey, QueryValue, CloseKey };

// The two names of each call: the platform function behind it, and what the
// call does in the walk's own words, as reports write it.
struct OpNames {
  const char* function;
  const char* call;
};

// The one table of the calls' names. It is a switch without a default, so
// that the compiler's -Wswitch (an error here) stops the build when an Op
// has no names.
constexpr OpNames NamesOf(Op op) {
  switch (op) {
    case Op::OpenKey:
      return {"RegOpenKeyExW", "open"};
    case Op::DeleteKey:
      return {"NtDeleteKey", "delete"};
    case Op::EnumKey:
      return {"RegEnumKeyExW", "enumeration"};
    case Op::QueryValue:
      return {"RegQueryValueExW", "link value query"};
    case Op::CloseKey:
      return {"RegCloseKey", "close"};
  }
  return {"?", "?"};
}

// The platform function behind a call, as traces name it.
constexpr const char* OpName(Op op) { return NamesOf(op).function; }
// What a call does in the walk, as the walk's reports name it.
constexpr const char* CallName(Op op) { return NamesOf(op).call; }

// Who owns a key whose security refuses rights: the user, or another user
// (SYSTEM, say), whose key the user's implicit owner rights never reach.
enum class Owner { kUser, kOther };

// What a key's owner is granted whatever the key's DACL says.
//
// kWine is the rule measured on Wine 8. The owner is granted every standard
// right (DELETE, READ_CONTROL, WRITE_DAC, WRITE_OWNER and SYNCHRONIZE), but
// only to an open that asks for no other right. So an open for DELETE alone
// of a key that the user owns and that refuses DELETE succeeds, while an
// open for DELETE|KEY_READ of the same key fails.
//
// kWindows is the rule as Windows documents it. The owner is granted
// READ_CONTROL and WRITE_DAC only, beside whatever the DACL grants, so the
// owner has no implicit DELETE.
enum class OwnerRule { kWine, kWindows };

// Access rights as the platform packs them, in 32 bits. The platform's
// REGSAM converts to and from it without loss in both builds.
using AccessRights = std::uint32_t;

inline constexpr AccessRights kReadControl = 0x00020000;  // READ_CONTROL
inline constexpr AccessRights kWriteDac = 0x00040000;     // WRITE_DAC
// DELETE, READ_CONTROL, WRITE_DAC, WRITE_OWNER and SYNCHRONIZE.
inline constexpr AccessRights kStandardRights = 0x001F0000;

// Whether a key whose own security refuses everyone the rights `denied`,
// and that `owner` owns, refuses an open that asks for `asked`, under
// `rule`. Another user's key refuses every open that asks for a denied
// right. The user's own key refuses only what the owner rule does not give
// back to its owner.
constexpr bool OwnerRuleRefuses(OwnerRule rule, Owner owner, AccessRights denied, AccessRights asked) {
  const AccessRights refused = denied & asked;
  if (refused == 0 || owner != Owner::kUser) {
    return refused != 0;
  }
  if (rule == OwnerRule::kWindows) {
    return (refused & ~(kReadControl | kWriteDac)) != 0;
  }
  return (asked & ~kStandardRights) != 0;
}

}  // namespace regdel
