// How the contract builds a state, on the stand-in or on the real registry:
// one interface, one implementation for each. Paths are relative to the
// scratch key, HKEY_CURRENT_USER\Software\Contract, which End removes
// with everything below it; a link's target is such a path too.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/vocabulary.h"

namespace contract {

using Text = std::u16string;
using regdel::Owner;

// Whether the states are the stand-in's, which also builds what no hive
// holds.
bool OnStandin();

// The scratch key, relative to HKEY_CURRENT_USER.
const Text& Scratch();

namespace build {

// Before a row: its state starts empty, but for a hive link state the
// prefix already holds (Wine's registry, REGDEL_CONTRACT_PREFIX_HIVES set),
// whose row then has a scratch key of its own.
void Begin(const std::string& row);
// After a row: removes the scratch key and everything below it, refusals
// included.
void End();

// Creates the key and its missing parents, through the platform's create.
bool Key(const Text& path);
// Creates a link at `path`. A link value of another type than REG_LINK is
// followed all the same but only a hive file can hold it on the platform.
bool Link(const Text& path, const Text& target, DWORD type = REG_LINK);

// The link states only a hive file holds.
enum class HiveState {
  kNoValue,           // a link key without its link value
  kOtherValue,        // a link to `target` that also holds the value "Other"
  kOwnSubkey,         // a link to `target` with a subkey "own" of its own
  kNoValueOwnSubkey,  // a link key without its link value, with a subkey "own" of its own
};
// Loads, at `parent` (absent before), a hive holding the link `name` in that
// state; where the prefix holds the row's states, finds it there.
bool HiveLink(const Text& parent, const Text& name, HiveState state, const Text& target);

// Makes the key at `path` (a link itself) refuse everyone `rights`.
bool Refuse(const Text& path, REGSAM rights, Owner owner);
// Gives the key at `path` (a link itself) a value of that type.
bool Value(const Text& path, const Text& name, DWORD type);
// Removes the key at `path` and everything below it, links themselves, as
// another process would.
bool Remove(const Text& path);
// Opens the link at `link` as a link, and creates `name` below its handle.
bool CreateBelowLink(const Text& link, const Text& name);
// Creates `name` below the key at `parent` through ntdll's create with a
// counted name, relative to the parent's handle: what the name may hold.
bool CreateCounted(const Text& parent, const Text& name);
// Stores a subkey named `name`, taken as it stands (empty, holding a
// separator), as no hive holds it: the stand-in alone builds it.
bool CreateRaw(const Text& parent, const Text& name);

}  // namespace build

using build::HiveState;

// The text of every row's hive states for the prefix's user.reg, which the
// Wine suite's prefix script writes there before the server starts. Only
// the Windows builder defines it, since the stand-in has no prefix.
std::string PrefixHives();

// The contract's strings as the platform's.
inline const WCHAR* Wide(const Text& text) { return reinterpret_cast<const WCHAR*>(text.c_str()); }

}  // namespace contract
