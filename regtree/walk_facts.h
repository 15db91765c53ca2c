// The walk's fixed facts, named once for the product and for the code that
// checks it: the rights each of its opens asks for, the size of its name
// buffer and the value whose presence marks a key as a link.
#pragma once

#include "platform/platform.h"

// A level's own handle serves its deletes and its listing alike.
constexpr REGSAM kLevelAccess = DELETE | KEY_READ;
// Where the level's key refused both at once: the listing's open, and the
// delete by path's.
constexpr REGSAM kListingAccess = KEY_READ;
constexpr REGSAM kDeleteAccess = DELETE;

// Capacity of the buffer a listed name is read into, terminator included.
constexpr DWORD kNameCch = MAX_PATH;

// The value that makes a key a link: a key carrying it is never listed.
constexpr const WCHAR* kLinkValueName = WSTR("SymbolicLinkValue");
