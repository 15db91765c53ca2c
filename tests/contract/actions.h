// The contract's language for a row: what each action builds or calls, and
// the answer it must get. Rows are written in it (rows.cpp) and run by
// contract_test.cpp.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/vocabulary.h"
#include "tests/contract/builder.h"
#include "tests/support/link_value.h"

namespace contract {

using regdel::Op;

inline constexpr DWORD kOpenLink = REG_OPTION_OPEN_LINK;
using regdel::kWriteDac;
inline constexpr LONG kBuilt = ERROR_SUCCESS;
inline constexpr LONG kNotBuilt = -1;
using support::kLinkValue;
// Handles a row holds at once.
inline constexpr int kSlots = 3;

// What a build action makes of the state; kNone for a call.
enum class Build { kNone, kKey, kLink, kHive, kRefuse, kValue, kRemove, kBelowLink, kCounted, kRaw };

// Where an open's path starts: below the scratch key, at the root itself,
// or below a handle of an earlier action.
enum class From { kScratch, kRoot, kSlot };

// One action of a row: a part of the state built, or a call with the
// answer it must get.
struct Action {
  Build build = Build::kNone;
  Op call = Op::OpenKey;
  Text path;         // below the scratch key, or as `from` says
  Text other;        // a link's target, a value's or a child's name
  DWORD number = 0;  // a link value's or value's type, refused rights, an open's options, an enumeration's buffer
  REGSAM access = 0;
  Owner owner = Owner::kOther;
  HiveState hive = HiveState::kNoValue;
  int slot = 0;  // the handle the action fills or uses
  From from = From::kScratch;
  int fromSlot = 0;
  bool onRoot = false;          // a delete or close of HKEY_CURRENT_USER itself
  LONG status = ERROR_SUCCESS;  // a build action: kBuilt or kNotBuilt
  Text name;                    // a listing's, after success
  DWORD size = 0;               // a listing's size after the call
};

inline Action Built(Build what, const Text& path, const Text& other = {}, DWORD number = 0, LONG status = kBuilt) {
  Action action;
  action.build = what;
  action.path = path;
  action.other = other;
  action.number = number;
  action.status = status;
  return action;
}
inline Action Key(const Text& path, LONG status = kBuilt) { return Built(Build::kKey, path, {}, 0, status); }
inline Action Link(const Text& path, const Text& target, DWORD type = REG_LINK) {
  return Built(Build::kLink, path, target, type);
}
inline Action Hive(const Text& parent, HiveState state, const Text& target = u"t") {
  Action action = Built(Build::kHive, parent, target);
  action.hive = state;
  return action;
}
inline Action Refuse(const Text& path, REGSAM rights, Owner owner) {
  Action action = Built(Build::kRefuse, path, {}, rights);
  action.owner = owner;
  return action;
}
inline Action Value(const Text& path, const Text& name, DWORD type) { return Built(Build::kValue, path, name, type); }
inline Action Remove(const Text& path) { return Built(Build::kRemove, path); }
inline Action BelowLink(const Text& link, const Text& name) { return Built(Build::kBelowLink, link, name); }
inline Action Counted(const Text& parent, const Text& name, LONG status = kBuilt) {
  return Built(Build::kCounted, parent, name, 0, status);
}
inline Action Raw(const Text& parent, const Text& name) { return Built(Build::kRaw, parent, name); }

inline Action Open(const Text& path, DWORD options, REGSAM access, LONG status, int slot = 0) {
  Action action;
  action.path = path;
  action.number = options;
  action.access = access;
  action.status = status;
  action.slot = slot;
  return action;
}
// An open relative to HKEY_CURRENT_USER: the path as it stands.
inline Action OpenRoot(const Text& path, DWORD options, REGSAM access, LONG status) {
  Action action = Open(path, options, access, status);
  action.from = From::kRoot;
  return action;
}
inline Action OpenBelow(int fromSlot, const Text& path, DWORD options, REGSAM access, LONG status, int slot) {
  Action action = Open(path, options, access, status, slot);
  action.from = From::kSlot;
  action.fromSlot = fromSlot;
  return action;
}
inline Action Calling(Op call, LONG status, int slot) {
  Action action;
  action.call = call;
  action.status = status;
  action.slot = slot;
  return action;
}
// NtDeleteKey through the handle, mapped with RtlNtStatusToDosError.
inline Action Delete(LONG status, int slot = 0) { return Calling(Op::DeleteKey, status, slot); }
// The same call on the row's root key instead of a slot's handle.
inline Action OnRoot(Action action) {
  action.onRoot = true;
  return action;
}
inline Action DeleteRoot(LONG status) { return OnRoot(Delete(status)); }
// RegEnumKeyExW at index 0 with a buffer of `cch` units: the status, and
// the size it leaves (and the name, on success).
inline Action Enum(LONG status, const Text& name, DWORD size, DWORD cch = kNameCch, int slot = 0) {
  Action action = Calling(Op::EnumKey, status, slot);
  action.name = name;
  action.size = size;
  action.number = cch;
  return action;
}
inline Action EnumFails(LONG status, DWORD cch = kNameCch, int slot = 0) { return Enum(status, {}, cch, cch, slot); }
// RegQueryValueExW of the link value, as the walk asks: no type, no data.
inline Action Query(LONG status, int slot = 0) {
  Action action = Calling(Op::QueryValue, status, slot);
  action.name = kLinkValue;
  return action;
}
inline Action Close(LONG status, int slot = 0) { return Calling(Op::CloseKey, status, slot); }
inline Action CloseRoot(LONG status) { return OnRoot(Close(status)); }

enum class Registries { kEach, kStandinOnly };

struct Row {
  const char* name;
  std::vector<Action> actions;
  Registries on = Registries::kEach;
};

// A row by its name, as GoogleTest prints a parameter.
inline void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

// Every row, in one table.
const std::vector<Row>& Rows();

}  // namespace contract
