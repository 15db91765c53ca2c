// The suites' trees on the stand-in: the target and the keys around it as
// the stand-in suites name them, the builder of tree plans, and the keys a
// run must leave outside its target.
#pragma once

#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/tree_plan.h"

namespace support {

inline const std::u16string kTarget = TargetPath<std::u16string>();
// The sentinels' keys (SentinelPlan), which a run must leave.
inline const std::vector<std::u16string> kSentinels = SentinelPlan().keys;

// Where the suites' links lead, outside the target (OutsidePlan builds the
// first two): a tree, a leaf that grants every right, and a name where
// nothing is.
inline const std::u16string kOutsideTree = OutsideTree<std::u16string>();
inline const std::u16string kOutsideLeaf = OutsideLeaf<std::u16string>();
inline const std::u16string kNowhere = Nowhere<std::u16string>();

// Builds `plan` on the stand-in as it is: keys, links, values, then the
// refusals. False where the stand-in refused a part of it.
bool BuildOnStandin(const TreePlan& plan);

// Every key of HKEY_CURRENT_USER outside the tree at `target`, in listed
// order.
std::vector<std::u16string> KeysOutside(const std::u16string& target);

}  // namespace support
