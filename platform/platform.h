// The product's one way to the operating system: Windows-shaped
// types, constants and functions. On Windows they are the platform's own;
// elsewhere they come from the in-process stand-in.
#pragma once

#if defined(_WIN32)
#include "platform/win32/win32.h"
#else
#include "platform/standin/api.h"
#endif

// The entry that the platform's console start-up calls with the wide
// arguments and environment; its result becomes the exit code.
extern "C" int wmain(int argc, WCHAR* argv[], WCHAR* envp[]);
