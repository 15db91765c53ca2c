// One case of the fault suite, the fault-free run after it, and the
// statuses a fault may return.
#include "tests/faults/fault_case.h"

#include <cstddef>
#include <optional>
#include <string>

#include "tests/support/model.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_text.h"

namespace faulttest {

std::vector<Problem> CheckSecondRun(const World& world, Entry entry) {
  standin::ClearFaults();
  const std::optional<std::vector<std::u16string>> expected =
      standin::KeyExists(HKEY_CURRENT_USER, world.target)
          ? PredictLeft(world, standin::ListTree(HKEY_CURRENT_USER, world.target))
          : std::nullopt;

  const WalkRun run = support::RunWalk(entry, world.target.c_str(), support::BudgetForRegistry());
  std::vector<Problem> problems = Check(world, run);
  for (auto& problem : problems) {
    problem.what = "second run: " + problem.what;
  }
  const auto left = standin::ListTree(HKEY_CURRENT_USER, world.target);
  const auto unreachable = expected.value_or(std::vector<std::u16string>{});
  if (left != unreachable) {
    std::string what = "a fault-free run left " + std::to_string(left.size()) + " keys where " +
                       std::to_string(unreachable.size()) + " cannot be reached (" + support::kPredictedBy + "):";
    for (std::size_t i = 0; i < left.size() && i < 4; ++i) {
      what += " " + support::Utf8(left[i]);
    }
    problems.push_back({Rule::SecondRun, what});
  }
  const bool exists = standin::KeyExists(HKEY_CURRENT_USER, world.target);
  if (exists != expected.has_value()) {
    problems.push_back({Rule::SecondRun, std::string("a fault-free run left the target ") +
                                             (exists ? "in place" : "gone") + " where the rules say otherwise"});
  }
  return problems;
}

CaseResult RunCase(const TreePlan& plan, const std::vector<standin::Fault>& faults, Entry entry,
                   const Answers& answers) {
  CaseResult out;
  World world;
  if (!Build(plan, world, answers)) {
    out.problems.push_back({Rule::Setup, "the stand-in refused to build the tree"});
    return out;
  }
  for (const auto& fault : faults) {
    standin::AddFault(fault);
  }
  out.run = support::RunWalk(entry, world.target.c_str(), support::BudgetForRegistry());
  out.problems = Check(world, out.run);
  // An unfinished walk gets no second run, so its problems come from the faulted run alone.
  if (out.run.finished) {
    std::vector<Problem> second = CheckSecondRun(world, entry);
    out.problems.insert(out.problems.end(), second.begin(), second.end());
  }
  return out;
}

std::vector<LONG> StatusesOf(standin::Op op) {
  switch (op) {
    case standin::Op::OpenKey:
      return {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND};
    case standin::Op::DeleteKey:
      return {STATUS_ACCESS_DENIED, STATUS_KEY_DELETED, STATUS_INVALID_HANDLE};
    case standin::Op::EnumKey:
      return {ERROR_NO_MORE_ITEMS, ERROR_MORE_DATA, ERROR_KEY_DELETED, ERROR_ACCESS_DENIED};
    case standin::Op::CloseKey:
      return {ERROR_INVALID_HANDLE};
    case standin::Op::QueryValue:
      // "None" on a link is a lie the walk cannot see through; a link opened
      // as a link lists nothing of what it points at, so it must be safe.
      return {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED, ERROR_MORE_DATA};
  }
  return {};
}

}  // namespace faulttest
