// Reading a recorded trace of the stand-in: the status of a call as the
// walk reads it, and the calls that name a key nobody listed.
#pragma once

#include <string>
#include <vector>

#include "platform/standin/testing.h"

namespace support {

// The registry status a recorded call returned as the walk reads it: the
// delete's NTSTATUS mapped as the walk maps it.
long StatusAsRead(const standin::Call& call);

// The calls of a trace that name neither `target` nor a key that an earlier
// enumeration listed under a name a null-terminated path carries whole.
std::vector<standin::Call> CallsOnUnlistedKeys(const std::u16string& target, const std::vector<standin::Call>& trace);

}  // namespace support
