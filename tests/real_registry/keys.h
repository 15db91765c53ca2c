// Keys of the real registry reached by their parent's handle and counted
// name, as ntdll takes them, so that names holding NUL units are opened,
// created, listed and removed like any others; and the removal of a whole
// tree that way, links deleted themselves rather than followed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/real_registry/scoped_key.h"

namespace realreg {

// The key `name` below `parent`, by its counted name; at the root, `name` is
// a path. `follow` opens what a link points to instead of the link.
LONG OpenBelow(HKEY parent, const std::wstring& name, REGSAM access, bool follow, ScopedKey& key);
// Creates (or opens) the key `name` below the open `parent` by its counted
// name; the platform's status.
LONG CreateBelow(HKEY parent, const std::wstring& name, REGSAM access, ScopedKey& key);

// The names of the open key's subkeys, as the platform lists them.
std::vector<std::wstring> SubkeyNames(HKEY key);

// Removes the key at `path` (relative to HKEY_CURRENT_USER) and everything
// below it, deleting links themselves rather than what they point to.
// Absent keys are fine.
void RemoveTree(const std::wstring& path);
// The same for a process without the test framework: what failed, or
// nothing. Keys that vanish meanwhile are fine.
std::string RemoveTreeReport(const std::wstring& path);

// The first of `paths` (relative to HKEY_CURRENT_USER) that is there, or
// whose absence the platform does not show, as a line that says so; empty
// when the platform answers "not found" for each. A test program that
// removes the keys it builds checks them with this before it starts, so
// that it never removes a key that it did not make.
std::string FirstNotAbsent(const std::vector<std::wstring>& paths);

}  // namespace realreg
