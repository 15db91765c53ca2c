// The tests' own view of the real registry under HKEY_CURRENT_USER: building
// trees, links and access refusals, reading a tree back exactly as the
// platform lists it, and removing whatever a test left, links and refusals
// included. Nothing here follows a registry link, and below a path's first
// key every key is reached by its parent's handle and its counted name, so
// names holding NUL units are read and removed like any others.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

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

// The platform's native name of a path under HKEY_CURRENT_USER:
// \Registry\User\<the user's SID>\path.
std::wstring NativePath(const std::wstring& path);
// Creates `path` as a link whose SymbolicLinkValue is `target`, a native path.
void CreateLink(const std::wstring& path, const std::wstring& target);
// The same, with a SymbolicLinkValue of another type than REG_LINK, which the
// platform follows all the same but lets no one set on a link: the link is
// loaded from a hive file. `path` must be absent.
void CreateLinkOfType(const std::wstring& path, const std::wstring& target, DWORD type);

// The key at `path` and everything below it, or nothing when it is absent.
std::optional<Key> ReadTree(const std::wstring& path);
// The tree as one line per key, depth-first in listed order, each naming
// the key's path, link target and values: what comparisons print. NUL units
// show as U+2400, a character no key here has.
std::vector<std::string> TreeLines(const std::optional<Key>& tree, const std::wstring& path);

// The lines of `expected` missing from `actual`, then those of `actual`
// not in `expected`, each marked: empty when the two hold the same lines.
std::vector<std::string> Changes(const std::vector<std::string>& expected, const std::vector<std::string>& actual);

enum class Refusal {
  // Everyone is denied KEY_READ; DELETE is still granted.
  kUnreadable,
  // Owned by SYSTEM, and Everyone is denied DELETE.
  kUndeletable,
  // Everyone is denied KEY_QUERY_VALUE alone, on a link the link key itself:
  // the one right a link's check for its value needs.
  kUnqueryable,
  // Owned by the Administrators group, the user's own, and Everyone is
  // denied DELETE. Wine grants an owner DELETE whatever the DACL says, but
  // only to an open that asks for no key right beside it: DELETE alone and
  // KEY_READ alone are granted, DELETE and KEY_READ together refused.
  kDeletableAlone,
};

// A key's owner and DACL as they were before a refusal.
struct SavedSecurity {
  std::wstring path;
  std::vector<BYTE> descriptor;
};

// Restricts the key and returns what Restore needs to undo it.
SavedSecurity Refuse(const std::wstring& path, Refusal refusal);
// Puts the security back, unless the key is gone.
void Restore(const SavedSecurity& saved);

// Removes the key at `path` and everything below it, deleting links
// themselves rather than what they point to. Absent keys are fine.
void RemoveTree(const std::wstring& path);
// The same for a process without the test framework: what failed, or
// nothing. Keys that vanish meanwhile are fine.
std::string RemoveTreeReport(const std::wstring& path);

// What a process that changes the registry while regdel runs did, or why it
// could not.
struct HelperReport {
  bool ok = false;
  std::string report;
};

// Sets and deletes, in turn, the SymbolicLinkValue of the link at `path`,
// pointing it at `target` (a native path), for another process to run
// against. Signals `ready` after the first round; ends when `stop` is
// signalled or after a bounded number of rounds and time, leaving the value
// set. A link deleted meanwhile ends the toggling, not the wait for `stop`.
// Reports what it did: "toggled N times", and what the link's deletion cut
// short, or what failed.
HelperReport ToggleLinkValue(const std::wstring& path, const std::wstring& target, HANDLE ready, HANDLE stop);

// For another process to run against regdel's walk of the key at `path`,
// which has many subkeys without subkeys of their own: waits until the walk
// has deleted one of them, holds the walk (process `walk`) there, checks
// that it stays inside with most of them left, deletes the key's whole tree,
// creates the key again with the one subkey "new", and lets the walk go on.
// Signals `ready` once it has counted the subkeys, before the walk starts.
// Bounded in time; reports what it found and did, or why it could not do it
// while the walk was inside the key.
HelperReport ReplaceKeyInsideWalk(const std::wstring& path, DWORD walk, HANDLE ready);

// With NUL units shown as U+2400.
std::string Utf8(const std::wstring& text);

}  // namespace winetest
