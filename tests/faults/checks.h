// The walk's rules, checked on a recorded run: its trace and lines read by
// the shared walker, the checks of its calls and of the state it leaves,
// and the walker's prediction for fault-free runs. Nothing here compares
// with recorded output.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/standin/testing.h"
#include "tests/faults/world.h"

namespace faulttest {

// Where a broken rule belongs, so that a test can tell one kind from another.
enum class Rule {
  Setup,       // the case did not come about as meant: no rule of the walk is broken
  Terminates,  // the walk ended within its budget
  Exit,        // the program's exit code is 0
  Calls,       // each call is the one the walk makes there: operation, key, options, rights, value, index
  Lines,       // each line is the one its call's outcome prints, with the status that call returned
  Result,      // the walk returns what its last step gives
  Truth,       // the result says whether the target is gone
  Outside,     // no call names a key outside the target, or reaches behind a link; the keys outside stay
  PostOrder,   // no key goes before what is below it
  Naming,      // each call names the target or a key a listing gave
  Handles,     // no handle is left open
  Buffer,      // the path is restored, and nothing is written past its buffer
  SecondRun,   // a fault-free run after leaves what the rules predict
};

struct Problem {
  Rule rule = Rule::Setup;
  std::string what;
};

// Whether the problem is where the run parts from the walker's rules (its
// calls, lines or result): every other problem of the run then follows from
// that one.
bool Parts(const Problem& problem);

// The run read by the walker: the trace as the walk's levels, each call the
// one the walk makes there (Calls), each line the one its call's outcome
// prints with the status that call returned, the result line last (Lines),
// the result the one its last step gives (Result), and no level deleted
// while a subkey of it stayed (PostOrder).
std::vector<Problem> CheckTrace(const World& world, const WalkRun& run);

// The calls alone: each names the target or a key an enumeration returned
// (Naming), none names a key outside the target or reaches behind a link
// (Outside), keys go after everything below them (PostOrder).
std::vector<Problem> CheckCalls(const World& world, const WalkRun& run);

// The tree and the process after the run: the result tells the truth, the
// rest of the root is as it was, no handle is left, the path is restored.
std::vector<Problem> CheckState(const World& world, const WalkRun& run);

// All three, or only that the walk did not end. Keys outside may change
// only where another process turned a key on the walk's path into a link
// and the walk made calls below it; nothing else excuses a problem.
std::vector<Problem> Check(const World& world, const WalkRun& run);

// What a fault-free walk leaves below the target, by the walker on a model
// of the tree: the keys it cannot reach past a name no path carries, a path
// too long for the buffer, a key it will not list or a key that refuses it,
// and their ancestors; nothing where the target goes too. `tree` is below
// the target, which exists, as ListTree gives it.
std::optional<std::vector<std::u16string>> PredictLeft(const World& world, const std::vector<std::u16string>& tree);

}  // namespace faulttest
