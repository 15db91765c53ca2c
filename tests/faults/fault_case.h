// One case of the fault suite: it builds the tree, adds the faults, runs the
// walk and checks the run against the walk's rules, then checks a
// fault-free run on whatever is left. Also the failures that the platform
// can return, for the cases to inject.
#pragma once

#include <vector>

#include "platform/standin/testing.h"
#include "tests/faults/checks.h"
#include "tests/faults/world.h"

namespace faulttest {

struct CaseResult {
  std::vector<Problem> problems;
  WalkRun run;
};

// Builds the tree under the stand-in's `answers`, adds the faults, runs,
// checks, and then checks a second, fault-free run.
CaseResult RunCase(const TreePlan& plan, const std::vector<standin::Fault>& faults, Entry entry,
                   const Answers& answers = Answers());

// Runs a fault-free walk on whatever is left and checks it with Check, and
// that it leaves exactly what the walker predicts and says so.
std::vector<Problem> CheckSecondRun(const World& world, Entry entry);

// The failures the platform can return from each operation.
std::vector<LONG> StatusesOf(standin::Op op);

}  // namespace faulttest
