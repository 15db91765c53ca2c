// Test-only: building and inspecting the stand-in's registry, as another
// program or a hive written by other means could leave it. It is linked
// only into tests and benchmarks.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/standin/api.h"
#include "platform/standin/listing_order.h"
#include "platform/vocabulary.h"

namespace standin {

// Empties the registry, forgets every handle and lists in Wine's order
// again.
void ResetTree();

// The stand-in's case folding of names, unit by unit as Wine's: sibling
// names that fold alike name one key.
std::u16string FoldName(const std::u16string& name);

// Lists every key's subkeys in `order` (listing_order.h) from now on, the keys
// already there among them. ResetTree and Reset restore kWine.
void SetListingOrder(ListingOrder order);

// Creates the key and any missing parents (through links). False for an
// invalid name: empty, or longer than 256 units (as Wine). Names may hold any unit but the separator, NUL included, as
// the platform's native interface allows.
bool CreateKey(HKEY root, const std::u16string& path);
// Creates a subkey of `parent` (created as above) whose name is taken as it
// stands, even empty or holding separators, as a hive written by other means
// could hold it.
bool CreateRawKey(HKEY root, const std::u16string& parent, const std::u16string& name);
// Whether a key is stored at `path` (a link counts as itself).
bool KeyExists(HKEY root, const std::u16string& path);
// Makes `path` a link (created if absent, no subkeys allowed) to target. Its
// link value has `valueType`; the platform follows the link whatever it is.
bool CreateLink(HKEY root, const std::u16string& path, HKEY targetRoot, const std::u16string& targetPath,
                DWORD valueType = REG_LINK);
// Link states a hive file holds and the platform's calls do not make.
// A link without its SymbolicLinkValue (created if absent, no subkeys): it
// opens as a link, its value is absent, and following it finds nothing.
bool CreateLinkWithoutValue(HKEY root, const std::u16string& path);
// Gives the link stored at `path` a value beside its link value.
bool SetLinkOwnValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type);
// Gives the link stored at `path` a subkey of its own. As on Wine, it is
// never listed, a path through the link finds it where the target has no key
// of that name, and it goes with the link.
bool CreateLinkOwnSubkey(HKEY root, const std::u16string& path, const std::u16string& name);

// What a create below the handle of the link stored at `link`, opened as a
// link, makes on Wine: the key `name` in the link's target. False where the
// link leads nowhere.
bool CreateBelowLink(HKEY root, const std::u16string& link, const std::u16string& name);
// ntdll's create of the counted name `name` below the key at `parent` (links
// followed), as Wine answers it: an empty name opens the parent and makes
// nothing, a trailing separator is dropped, any other separator refuses the
// create.
bool CreateCounted(HKEY root, const std::u16string& parent, const std::u16string& name);

// Who owns a key whose security refuses rights, in the words the suites
// of both builds share (platform/vocabulary.h).
using regdel::Owner;
// Makes the key stored at `path` (a link itself, not its target), owned by
// `owner`, refuse everyone the `rights`: every open that asks for any of
// them, but what the owner rule grants the owner.
bool Refuse(HKEY root, const std::u16string& path, REGSAM rights, Owner owner = Owner::kOther);

// The owner rule that the stand-in's opens follow (platform/vocabulary.h
// describes both). ResetTree restores kWine.
using regdel::OwnerRule;
void SetOwnerRule(OwnerRule rule);

// Gives the key stored at `path` a value of that type (no data is kept).
// False for a link, which holds its link value alone.
bool SetValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type);
// Removes a key and everything below it, as another process could. Links are
// removed themselves, not followed.
bool RemoveTree(HKEY root, const std::u16string& path);
// Every key below `path` (not `path` itself), as paths relative to `root`,
// parents before children, in enumeration order.
std::vector<std::u16string> ListTree(HKEY root, const std::u16string& path);

std::size_t OpenHandleCount();

}  // namespace standin
