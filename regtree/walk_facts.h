// The walk's fixed facts, named once for the product and for the code that
// checks it: the rights that each of the walk's opens asks for, the size of
// its name buffer, and the value whose presence marks a key as a link.
#pragma once

#include "platform/platform.h"

// A level's own handle serves its deletes and its listing alike.
constexpr REGSAM kLevelAccess = DELETE | KEY_READ;
// Where the level's open for both rights was refused, the walk opens the
// key for each right alone: for reading to list its subkeys, and for DELETE
// to delete it by its path.
constexpr REGSAM kListingAccess = KEY_READ;
constexpr REGSAM kDeleteAccess = DELETE;

// Capacity of the buffer a listed name is read into, terminator included.
constexpr DWORD kNameCch = MAX_PATH;

// The value that makes a key a link: a key carrying it is never listed.
constexpr const WCHAR* kLinkValueName = WSTR("SymbolicLinkValue");
