// The tests' own view of the real registry under HKEY_CURRENT_USER: building
// trees, links and access refusals (a tree plan of tests/support/tree_plan.h
// among them), reading a tree back exactly as the platform lists it, and
// removing whatever a test left, links and refusals included. Nothing here follows a registry link, and below a path's
// first key every key is reached by its parent's handle and its counted name, so names holding NUL units are read and
// removed like any others.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/tree_plan.h"

namespace winetest {

struct Value {
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct Key {
  std::wstring name;
  // The data of a link key's SymbolicLinkValue, whatever its type: the
  // native path it points to. Empty for an ordinary key, even one that
  // carries a value of that name.
  std::wstring link;
  std::vector<Value> values;
  // In the order the platform lists them; a link's are never read.
  std::vector<Key> subkeys;
};

// Paths are relative to HKEY_CURRENT_USER.
void CreateKey(const std::wstring& path);
// Creates `path`, then each of `names` below the one before, by handle and
// counted name: names may hold NUL units, which no path can carry.
void CreateNamed(const std::wstring& path, const std::vector<std::wstring>& names);
void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& data);
void SetDword(const std::wstring& path, const std::wstring& name, DWORD data);
// A value of any type whose data is `text` without a terminator.
void SetText(const std::wstring& path, const std::wstring& name, DWORD type, const std::wstring& text);

// The platform's native name of a path under HKEY_CURRENT_USER:
// \Registry\User\<the user's SID>\path.
std::wstring NativePath(const std::wstring& path);
// Creates `path` as a link whose SymbolicLinkValue is `target`, a native path.
void CreateLink(const std::wstring& path, const std::wstring& target);
// The same, with a SymbolicLinkValue of another type than REG_LINK, which the
// platform follows all the same but lets no one set on a link: the link is
// loaded from a hive file. `path` must be absent.
void CreateLinkOfType(const std::wstring& path, const std::wstring& target, DWORD type);
// A link as a hive file holds it and the platform's calls do not make it
// (see LinkPlan::FromHive): a SymbolicLinkValue of another type than
// REG_LINK, which the platform follows all the same, or none; values or
// subkeys of its own. Loaded from a hive file at the link's path, which
// must be absent, below a key created for it.
void LoadLink(const support::LinkPlan& link);
// The bytes of `text` as a hive file in the platform's text format spells
// them: two hex digits each, separated by commas.
std::string HexBytes(const std::wstring& text);
// The first lines of a hive file in that format, naming the architecture of
// the prefix, since the platform refuses to load a hive of another: a 64-bit
// prefix runs 32-bit programs too, a 32-bit one only them.
std::string HiveHeader();
// Loads the hive file of `text` (in that format) at `path`, which must be
// absent; the platform's status.
LONG LoadHiveText(const std::wstring& path, const std::string& text);

// The key at `path` and everything below it, or nothing when it is absent.
std::optional<Key> ReadTree(const std::wstring& path);
// The tree as one line per key, depth-first in listed order, each naming
// the key's path, link target and values: what comparisons print. NUL units
// show as U+2400, a character no key here has.
std::vector<std::string> TreeLines(const std::optional<Key>& tree, const std::wstring& path);

// The lines of `expected` missing from `actual`, then those of `actual`
// not in `expected`, each marked: empty when the two hold the same lines.
std::vector<std::string> Changes(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

// A key's owner and DACL as they were before a refusal.
struct SavedSecurity {
  std::wstring path;
  std::vector<BYTE> descriptor;
};

// Denies everyone `rights` on the key stored at `path` (a link itself), and
// makes `owner` its owner; returns what Restore needs to undo it.
SavedSecurity Refuse(const std::wstring& path, REGSAM rights, support::Owner owner);
// Every refusal of the plan, in its order.
std::vector<SavedSecurity> RefuseAll(const support::TreePlan& plan);
// Puts the security back, unless the key is gone.
void Restore(const SavedSecurity& saved);

// Builds the plan's keys, links and values, but not its refusals, which
// would keep the tree from being read back: RefuseAll makes them.
void BuildTree(const support::TreePlan& plan);

// Removes the key at `path` and everything below it, deleting links
// themselves rather than what they point to. Absent keys are fine.
void RemoveTree(const std::wstring& path);
// The same for a process without the test framework: what failed, or
// nothing. Keys that vanish meanwhile are fine.
std::string RemoveTreeReport(const std::wstring& path);

// The tree plans' strings and the platform's wide ones, both UTF-16: unit
// for unit.
std::wstring Wide(const std::u16string& text);
std::u16string Utf16(const std::wstring& text);

// UTF-8 to print, with NUL units shown as U+2400.
std::string Printable(const std::wstring& text);

}  // namespace winetest
