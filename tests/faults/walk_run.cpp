// One walk on the stand-in registry: the tree, the run, and what it did.
#include "tests/faults/walk_run.h"

#include "app/report.h"
#include "tests/support/console.h"
#include "tests/support/standin_walk.h"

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

std::uint64_t BudgetFor(std::size_t keys) {
  // A level makes at most eight calls of its own and one enumeration per
  // child: nine per key; the rest is slack for keys added meanwhile.
  return 12 * (static_cast<std::uint64_t>(keys) + 1) + 64;
}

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

bool Build(const TreeSpec& spec, World& world) {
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
  for (const auto& path : spec.keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : spec.links) {
    if (!standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType) ||
        (link.refusesCheck && !standin::DenyAccess(HKEY_CURRENT_USER, link.path, KEY_QUERY_VALUE))) {
      return false;
    }
    world.links.push_back(link.path);
  }
  for (const auto& path : spec.linkValued) {
    if (!standin::SetValue(HKEY_CURRENT_USER, path, u"SymbolicLinkValue", REG_SZ)) {
      return false;
    }
    world.linkValued.push_back(path);
  }
  for (const auto& path : spec.unreadable) {
    if (!standin::DenyAccess(HKEY_CURRENT_USER, path, KEY_QUERY_VALUE)) {
      return false;
    }
    world.unreadable.push_back(path);
  }
  return true;
}

std::vector<LONG> StatusesOf(standin::Op op) {
  switch (op) {
    case standin::Op::DeleteKey:
    case standin::Op::OpenKey:
      return {ERROR_ACCESS_DENIED, ERROR_FILE_NOT_FOUND};
    case standin::Op::EnumKey:
      return {ERROR_NO_MORE_ITEMS, ERROR_MORE_DATA, ERROR_KEY_DELETED, ERROR_ACCESS_DENIED};
    case standin::Op::CloseKey:
      return {ERROR_INVALID_HANDLE};
    case standin::Op::QueryValue:
      return {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_KEY_DELETED};
  }
  return {};
}

}  // namespace faulttest
