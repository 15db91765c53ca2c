// Building trees on the real registry under HKEY_CURRENT_USER, a tree plan
// of tests/support/tree_plan.h among them: keys (names holding NUL units
// too, by handle and counted name), links, values, and access refusals
// made last and undone after.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/tree_plan.h"

namespace winetest {

// Paths are relative to HKEY_CURRENT_USER.
void CreateKey(const std::wstring& path);
// Creates `path`, then each of `names` below the one before, by handle and
// counted name: names may hold NUL units, which no path can carry.
void CreateNamed(const std::wstring& path, const std::vector<std::wstring>& names);
void SetString(const std::wstring& path, const std::wstring& name, const std::wstring& data);
void SetDword(const std::wstring& path, const std::wstring& name, DWORD data);
// A value of any type whose data is `text` without a terminator.
void SetText(const std::wstring& path, const std::wstring& name, DWORD type, const std::wstring& text);

// Creates `path` as a link whose link value is `target`, a native path.
void CreateLink(const std::wstring& path, const std::wstring& target);
// The same, with a link value of another type than REG_LINK, which the
// platform follows all the same but lets no one set on a link: the link is
// loaded from a hive file. `path` must be absent.
void CreateLinkOfType(const std::wstring& path, const std::wstring& target, DWORD type);
// A link as a hive file holds it and the platform's calls do not make it
// (see LinkPlan::FromHive): a link value of another type than REG_LINK,
// which the platform follows all the same, or none; values or subkeys of
// its own. Loaded from a hive file at the link's path, which must be
// absent, below a key created for it.
void LoadLink(const support::LinkPlan& link);

// A key's owner and DACL as they were before a refusal.
struct SavedSecurity {
  std::wstring path;
  std::vector<BYTE> descriptor;
};

// Makes the key stored at `path` (a link itself) refuse everyone `rights`,
// and makes `owner` its owner. Returns what Restore needs to undo it.
SavedSecurity Refuse(const std::wstring& path, REGSAM rights, support::Owner owner);
// Every refusal of the plan, in its order.
std::vector<SavedSecurity> RefuseAll(const support::TreePlan& plan);
// Puts the security back, unless the key is gone.
void Restore(const SavedSecurity& saved);

// Builds the plan's keys, links and values, but not its refusals, which
// would keep the tree from being read back: RefuseAll makes them.
void BuildTree(const support::TreePlan& plan);

}  // namespace winetest
