// The one runner of the walk on the stand-in, and its call budget.
#include "tests/support/standin_run.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "app/job.h"
#include "regtree/delete_tree.h"
#include "regtree/regdelnode.h"
#include "tests/support/console.h"
#include "tests/support/standin_text.h"
#include "tests/support/standin_tree.h"
#include "tests/support/walker.h"

namespace support {
namespace {

// Calls and lines a stopped run shows; the rest are counted.
constexpr std::size_t kShown = 12;

// Thrown from a call once a run has made more calls than its budget; it
// unwinds the walk to the runner.
struct BudgetExceeded : std::runtime_error {
  BudgetExceeded() : std::runtime_error("the walk made more calls than its budget") {}
};

std::optional<BOOL> ResultFromLastLine(const std::vector<std::string>& lines) {
  if (lines.empty() || lines.back().compare(0, kResultPrefix.size(), kResultPrefix) != 0) {
    return std::nullopt;
  }
  const std::string number = lines.back().substr(kResultPrefix.size());
  if (number == "0") {
    return FALSE;
  }
  if (number == "1") {
    return TRUE;
  }
  return std::nullopt;
}

// DeleteKeyAndSubkeys on `path` in a 520-character buffer followed by guard
// characters.
void RunWorker(const WCHAR* path, WalkRun& run) {
  constexpr std::size_t kGuard = 16;
  constexpr WCHAR kGuardChar = u'#';
  const std::u16string given = path;
  std::vector<WCHAR> buffer(kDelKeyCch + kGuard, kGuardChar);
  std::copy(given.begin(), given.end(), buffer.begin());
  buffer[given.size()] = u'\0';
  run.result = DeleteKeyAndSubkeys(HKEY_CURRENT_USER, buffer.data());
  run.bufferRestored = std::u16string(buffer.data()) == given;
  run.guardIntact = std::all_of(buffer.begin() + kDelKeyCch, buffer.end(), [&](WCHAR c) { return c == kGuardChar; });
}

// Runs `walk` and keeps what it printed, whether it ends or its budget
// stops it. The program's result comes from its result line.
template <typename Walk>
void RunEntry(WalkRun& run, const Walk& walk) {
  try {
    walk();
    run.finished = true;
  } catch (const BudgetExceeded&) {
    run.finished = false;
    run.result.reset();
  }
  run.lines = SplitLines(standin::TakeCapture());
  if (run.entry == Entry::Program) {
    run.result = run.finished ? ResultFromLastLine(run.lines) : std::nullopt;
  }
}

}  // namespace

const char* EntryName(Entry entry) {
  switch (entry) {
    case Entry::Program:
      return "program";
    case Entry::Worker:
      return "DeleteKeyAndSubkeys";
    case Entry::RegDelnode:
      return "RegDelnode";
  }
  return "?";
}

std::uint64_t BudgetFor(std::size_t keys) {
  // Beyond the worst case, for keys that another process adds while the walk
  // runs: a little more per key, one key more, and a few calls more.
  constexpr std::uint64_t kSparePerKey = 2;
  constexpr std::uint64_t kSpareCalls = 64;
  constexpr std::uint64_t kPerKey = static_cast<std::uint64_t>(kMostCallsPerKey) + kSparePerKey;
  return kPerKey * (static_cast<std::uint64_t>(keys) + 1) + kSpareCalls;
}

std::uint64_t BudgetForRegistry() { return BudgetFor(standin::ListTree(HKEY_CURRENT_USER, u"").size()); }

WalkRun RunWalk(Entry entry, const WCHAR* path, std::uint64_t budget, const standin::CallHook& before,
                const standin::CallHook& after) {
  // The key the run deletes, as the stand-in names it: without the
  // separators a path may end with.
  std::u16string target = entry == Entry::Program || path == nullptr ? kTarget : std::u16string(path);
  while (!target.empty() && target.back() == u'\\') {
    target.pop_back();
  }
  WalkRun run;
  run.entry = entry;
  run.budget = budget;
  run.handlesBefore = standin::OpenHandleCount();
  run.treeBefore = standin::ListTree(HKEY_CURRENT_USER, target);
  run.outsideBefore = KeysOutside(target);
  // Off by default; the rules read every call.
  standin::SetTracing(true);
  standin::ClearTrace();
  standin::StartCapture();
  const std::uint64_t start = standin::CallCount();
  standin::SetBeforeHook([start, budget, &before](const standin::Call& call) {
    if (call.number - start > budget) {
      throw BudgetExceeded();
    }
    if (before) {
      before(call);
    }
  });
  standin::SetAfterHook(after);
  switch (entry) {
    case Entry::Program:
      // As wmain runs it, without the entry's one-time set-up of standard
      // output, which may not be redone on a stream in use.
      RunEntry(run, [&] { run.exitCode = DeleteTargetAndReport(); });
      break;
    case Entry::Worker:
      RunEntry(run, [&] { RunWorker(path, run); });
      break;
    case Entry::RegDelnode:
      RunEntry(run, [&] { run.result = RegDelnode(HKEY_CURRENT_USER, path); });
      break;
  }
  standin::SetBeforeHook(nullptr);
  standin::SetAfterHook(nullptr);
  standin::StopCapture();
  run.trace = standin::Trace();
  run.handlesAfter = standin::OpenHandleCount();
  return run;
}

std::string StoppedText(const WalkRun& run) {
  std::string text = "the walk did not end within its budget of " + std::to_string(run.budget) + " calls; it printed " +
                     std::to_string(run.lines.size()) + " lines. Its first calls:\n";
  for (std::size_t i = 0; i < run.trace.size() && i < kShown; ++i) {
    text += "  " + CallText(run.trace[i]) + "\n";
  }
  text += "Its first lines:\n";
  for (std::size_t i = 0; i < run.lines.size() && i < kShown; ++i) {
    text += "  " + run.lines[i] + "\n";
  }
  return text;
}

}  // namespace support
