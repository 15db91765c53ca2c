// What another process does to the registry while regdel runs, for the
// Wine suite's races: toggling a link's value, and replacing the key the
// walk is inside. Each runs in a process of its own (tests/wine/run_regdel.h
// starts it) and reports what it did.
#pragma once

#include <windows.h>

#include <string>

namespace winetest {

// What a process that changes the registry while regdel runs did, or why it
// could not.
struct HelperReport {
  bool ok = false;
  std::string report;
};

// Sets and deletes, in turn, the link value of the link at `path`,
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

}  // namespace winetest
