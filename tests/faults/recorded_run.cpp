// One walk on the stand-in registry: the tree, the run, and what it did.
#include "tests/faults/recorded_run.h"

#include "app/job.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

std::optional<BOOL> ResultFromLastLine(const std::vector<std::string>& lines) {
  const std::string& prefix = support::kResultPrefix;
  if (lines.empty() || lines.back().compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const std::string number = lines.back().substr(prefix.size());
  if (number == "0") {
    return FALSE;
  }
  if (number == "1") {
    return TRUE;
  }
  return std::nullopt;
}

// The program's job as wmain runs it, without the entry's one-time set-up
// of standard output, which may not be redone on a stream in use.
void RunProgram(WalkRun& run) {
  run.exitCode = DeleteTargetAndReport();
  run.lines = support::SplitLines(standin::TakeCapture());
  run.result = ResultFromLastLine(run.lines);
}

void RunWorker(const World& world, WalkRun& run) {
  const support::GuardedRun guarded = support::WalkOnGuardedBuffer(world.target);
  run.result = guarded.result;
  run.lines = support::SplitLines(standin::TakeCapture());
  run.bufferRestored = guarded.restored;
  run.guardIntact = guarded.guardIntact;
}

}  // namespace

WalkRun Execute(const World& world, Entry entry, std::uint64_t budget, const standin::CallHook& before,
                const standin::CallHook& after) {
  WalkRun run;
  run.entry = entry;
  run.handlesBefore = standin::OpenHandleCount();
  run.treeBefore = standin::ListTree(HKEY_CURRENT_USER, world.target);
  run.outsideBefore = support::KeysOutside(world.target);
  // Off by default; the rules read every call.
  standin::SetTracing(true);
  standin::ClearTrace();
  standin::StartCapture();

  support::SetCallBudget(budget, before);
  standin::SetAfterHook(after);
  try {
    if (entry == Entry::Program) {
      RunProgram(run);
    } else {
      RunWorker(world, run);
    }
    run.finished = true;
  } catch (const support::BudgetExceeded&) {
    run.finished = false;
  }
  standin::SetBeforeHook(nullptr);
  standin::SetAfterHook(nullptr);
  run.trace = standin::Trace();
  run.handlesAfter = standin::OpenHandleCount();
  return run;
}

bool Build(const TreePlan& plan, World& world) {
  standin::Reset();
  world = World{};
  world.target = support::kTarget;
  std::vector<std::u16string> outside = support::kSentinels;
  outside.insert(outside.end(), {kOutsideTree + u"\\x", kOutsideTree + u"\\y\\z", kOutsideLeaf});
  for (const auto& path : outside) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& path : plan.keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : plan.links) {
    if (!standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType) ||
        (link.refuses != 0 && !standin::DenyAccess(HKEY_CURRENT_USER, link.path, link.refuses))) {
      return false;
    }
    world.links.push_back(link.path);
  }
  for (const auto& path : plan.linkValued) {
    if (!standin::SetValue(HKEY_CURRENT_USER, path, support::Literal<std::u16string>(support::kLinkValueName),
                           REG_SZ)) {
      return false;
    }
    world.linkValued.push_back(path);
  }
  const struct {
    const std::vector<std::u16string>& paths;
    REGSAM rights;
    std::vector<std::u16string>& known;
  } refusals[] = {{plan.unreadable, KEY_QUERY_VALUE, world.unreadable}, {plan.undeletable, DELETE, world.undeletable}};
  for (const auto& refusal : refusals) {
    for (const auto& path : refusal.paths) {
      if (!standin::DenyAccess(HKEY_CURRENT_USER, path, refusal.rights)) {
        return false;
      }
      refusal.known.push_back(path);
    }
  }
  // A link's own refusals are the checker's to know too.
  for (const auto& link : plan.links) {
    if ((link.refuses & KEY_QUERY_VALUE) != 0) {
      world.unreadable.push_back(link.path);
    }
    if ((link.refuses & DELETE) != 0) {
      world.undeletable.push_back(link.path);
    }
  }
  return true;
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
