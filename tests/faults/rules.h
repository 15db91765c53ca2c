// The walk's rules, checked on a run: the reading of its trace and lines as
// the walk's levels, the checks of its calls and of the state it leaves, the
// exemption for links whose check could not see them, and the model's
// answer for fault-free runs. Nothing here compares with recorded output.
#pragma once

#include <string>
#include <vector>

#include "platform/standin/testing.h"
#include "tests/faults/walk_run.h"

namespace faulttest {

// Where a broken rule belongs, so that a test can tell one kind from another.
enum class Rule {
  Setup,  // the case did not come about as meant: no rule of the walk is broken
  Terminates,
  Exit,
  Lines,
  Truth,
  Outside,
  PostOrder,
  Naming,
  Handles,
  Buffer,
  SecondRun,
};

struct Problem {
  Rule rule = Rule::Lines;
  std::string what;
};

// The lines against the calls: each level's steps in the order the walk
// takes them, each line the one its call's outcome prints, each number the
// status that call returned, the result line last.
std::vector<Problem> CheckLines(const World& world, const WalkRun& run);

// The calls alone: each names the target or a key an enumeration returned,
// none works through a link, keys go after everything below them.
std::vector<Problem> CheckCalls(const World& world, const WalkRun& run);

// The tree and the process after the run: the result tells the truth, the
// rest of the root is as it was, no handle is left, the path is restored.
std::vector<Problem> CheckState(const World& world, const WalkRun& run);

// All three, or only that the walk did not end.
std::vector<Problem> Check(const World& world, const WalkRun& run);

// A walk may go through a link only where the link's check could not see
// it: both of its opens failed, which the walk takes for an ordinary
// unreadable key so that such keys keep their lines; or the registry said of
// the link's value that there is none or that the key is gone, and the walk
// believes the registry. Through the link the walk works on what the link
// points at and takes the link's own delete for its key's, so such a run is
// excused its outside-key and truth problems. Returns whether the run went
// through a link at all.
bool ExcuseWalkThroughUnseenLink(const World& world, const WalkRun& run, std::vector<Problem>& problems);

struct FaultFreeRun {
  bool targetLeft = false;
  std::vector<std::u16string> left;  // below the target, as ListTree gives it
};

// What a fault-free walk leaves of the target's tree, by the model of the
// walk: the keys it cannot reach past a link, a name no path carries or a
// path too long for the buffer, and their ancestors. `tree` is as ListTree
// gives it.
FaultFreeRun ModelRunOn(const World& world, bool targetExists, const std::vector<std::u16string>& tree);

// The calls of a level's link check: the open as a link, the query and the
// close; or, where that open failed, the ordinary open for querying and its
// close.
bool IsLinkCheckCall(const standin::Call& call);
bool IsSecondCheckOpen(const standin::Call& call);

}  // namespace faulttest
