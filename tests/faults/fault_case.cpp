// One case of the fault suite, and the fault-free run after it.
#include "tests/faults/fault_case.h"

#include <cstddef>
#include <string>

#include "tests/support/standin_harness.h"

namespace faulttest {

std::vector<Problem> CheckSecondRun(const World& world, Entry entry) {
  standin::ClearFaults();
  const std::vector<std::u16string> tree = standin::ListTree(HKEY_CURRENT_USER, world.target);
  const bool existed = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  const FaultFreeRun expected = ModelRunOn(world, existed, tree);

  const WalkRun run = Execute(world, entry, support::BudgetFor(tree.size()));
  std::vector<Problem> problems = Check(world, run);
  for (auto& problem : problems) {
    problem.what = "second run: " + problem.what;
  }
  const auto left = standin::ListTree(HKEY_CURRENT_USER, world.target);
  if (left != expected.left) {
    std::string what = "a fault-free run left " + std::to_string(left.size()) + " keys where " +
                       std::to_string(expected.left.size()) + " cannot be reached:";
    for (std::size_t i = 0; i < left.size() && i < 4; ++i) {
      what += " " + support::Utf8(left[i]);
    }
    problems.push_back({Rule::SecondRun, what});
  }
  const bool exists = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  if (exists != expected.targetLeft) {
    problems.push_back({Rule::SecondRun, std::string("a fault-free run left the target ") +
                                             (exists ? "in place" : "gone") + " where the rules say otherwise"});
  }
  return problems;
}

CaseResult RunCase(const TreePlan& plan, const std::vector<standin::Fault>& faults, Entry entry) {
  CaseResult out;
  World world;
  if (!Build(plan, world)) {
    out.problems.push_back({Rule::Setup, "the stand-in refused to build the tree"});
    return out;
  }
  for (const auto& fault : faults) {
    standin::AddFault(fault);
  }
  out.run = Execute(world, entry, support::BudgetFor(standin::ListTree(HKEY_CURRENT_USER, world.target).size()));
  out.problems = Check(world, out.run);
  if (out.run.finished) {
    std::vector<Problem> second = CheckSecondRun(world, entry);
    out.problems.insert(out.problems.end(), second.begin(), second.end());
  }
  return out;
}

}  // namespace faulttest
