// The walk's buffers as the suites see them: the shared path buffer, the
// name buffer, and the deepest chain below the fixed target that they let
// the walk delete whole. They are kept apart from the walk's rules, so that
// a script that needs only these figures (scripts/stack_usage.sh) includes
// nothing more.
#pragma once

#include <cstddef>

#include "regtree/delete_tree.h"
#include "regtree/walk_facts.h"
#include "tests/support/paths.h"

namespace support {

// The walk's path buffer and its name buffer, terminators included.
constexpr std::size_t kPathCch = static_cast<std::size_t>(kDelKeyCch);
constexpr std::size_t kNameCch = ::kNameCch;

// The deepest chain of one-character keys below the fixed target that the
// walk deletes whole. A level enters such a child only while path,
// separator, name and terminator fit, that is with a path of at most
// kPathCch - 3 characters; the target has 16 and each level adds 2.
constexpr int kDeepestChain = static_cast<int>((kPathCch - 3 - (sizeof kTargetText - 1)) / 2 + 1);

}  // namespace support
