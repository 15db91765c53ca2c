// Test-only interface of the stand-in: its tree builder and its call and
// console observer, and a reset of both. The product never includes this.
#pragma once

#include "platform/standin/testing_calls.h"
#include "platform/standin/testing_tree.h"

namespace standin {

// Empties the registry and clears handles, trace, faults, hooks and capture;
// turns tracing off.
void Reset();

}  // namespace standin
