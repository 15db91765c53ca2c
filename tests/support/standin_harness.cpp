// What the stand-in suites share: the builder of tree plans, lines, the one
// runner, the call budget, unlisted calls and text.
#include "tests/support/standin_harness.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <unordered_set>
#include <utility>

#include "app/job.h"
#include "platform/standin/utf.h"
#include "regtree/delete_tree.h"
#include "regtree/regdelnode.h"
#include "tests/support/console.h"
#include "tests/support/walker.h"

namespace support {
namespace {

// Calls and lines a stopped run shows; the rest are counted.
constexpr std::size_t kShown = 12;

// Thrown from a call once a run has made more calls than its budget; it
// unwinds the walk to the runner.
struct BudgetExceeded : std::runtime_error {
  // RunEntry catches this by type and drops the message; StoppedText words the report of a stopped
  // run.
  BudgetExceeded() : std::runtime_error("the walk made more calls than its budget") {}
};

// Reads the result back from the printed text: "RegDelnode() returns 1" gives TRUE and
// "RegDelnode() returns 0" gives FALSE. No lines, another last line or any other number gives
// nothing, so a missing result is never taken for a failed delete.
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
  // `path` must not be null and must leave room for its terminator within the first kDelKeyCch
  // characters, or the set-up itself would write into the guard.
  constexpr std::size_t kGuard = 16;
  constexpr WCHAR kGuardChar = u'#';
  const std::u16string given = path;
  std::vector<WCHAR> buffer(kDelKeyCch + kGuard, kGuardChar);
  std::copy(given.begin(), given.end(), buffer.begin());
  buffer[given.size()] = u'\0';
  run.result = DeleteKeyAndSubkeys(HKEY_CURRENT_USER, buffer.data());
  // Compares up to the first NUL, so leftovers of deeper paths behind the terminator do not count.
  // If the budget stops the walk, the exception skips this and the next line, and both flags keep
  // their initial values.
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
  // Taken after the try block, so a stopped run keeps the lines it printed before the stop.
  run.lines = SplitLines(standin::TakeCapture());
  if (run.entry == Entry::Program) {
    run.result = run.finished ? ResultFromLastLine(run.lines) : std::nullopt;
  }
}

}  // namespace

// Builds the plan in order and stops at the first step that fails, leaving what was built until
// then. Links come after the plain keys, and refusals come last, when the keys and values are in
// place.
bool BuildOnStandin(const TreePlan& plan) {
  for (const auto& path : plan.keys) {
    if (!standin::CreateKey(HKEY_CURRENT_USER, path)) {
      return false;
    }
  }
  for (const auto& link : plan.links) {
    if (!(link.withoutValue
              ? standin::CreateLinkWithoutValue(HKEY_CURRENT_USER, link.path)
              : standin::CreateLink(HKEY_CURRENT_USER, link.path, HKEY_CURRENT_USER, link.to, link.valueType))) {
      return false;
    }
    for (const auto& name : link.ownValues) {
      if (!standin::SetLinkOwnValue(HKEY_CURRENT_USER, link.path, name, REG_SZ)) {
        return false;
      }
    }
    for (const auto& name : link.ownSubkeys) {
      if (!standin::CreateLinkOwnSubkey(HKEY_CURRENT_USER, link.path, name)) {
        return false;
      }
    }
  }
  for (const auto& value : plan.values) {
    // A value's key need not be among the plan's keys, as it is created here first.
    if (!standin::CreateKey(HKEY_CURRENT_USER, value.path) ||
        !standin::SetValue(HKEY_CURRENT_USER, value.path, value.name, value.type)) {
      return false;
    }
  }
  for (const auto& path : plan.linkValued) {
    if (!standin::SetValue(HKEY_CURRENT_USER, path, kLinkValue, REG_SZ)) {
      return false;
    }
  }
  for (const auto& refusal : plan.Refusals()) {
    if (!standin::DenyAccess(HKEY_CURRENT_USER, refusal.path, refusal.rights, refusal.owner)) {
      return false;
    }
  }
  return true;
}

std::string Utf8(const std::u16string& text) { return standin::detail::ToUtf8(text); }

// "a\nb" gives "a" and "b<no newline>", while "a\n" gives just "a". Empty text gives no lines, and
// an empty line in the middle is kept as an empty string.
std::vector<std::string> SplitLines(const std::u16string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(u'\n', begin);
    if (end == std::u16string::npos) {
      lines.push_back(Utf8(text.substr(begin)) + "<no newline>");
      break;
    }
    lines.push_back(Utf8(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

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

// Linear in the keys, with one key and 64 calls to spare: 3 keys give 14 * 4 + 64 = 120, and an
// empty tree still gets 78. The widening comes first, so the arithmetic is done in 64 bits.
std::uint64_t BudgetFor(std::size_t keys) { return 14 * (static_cast<std::uint64_t>(keys) + 1) + 64; }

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
  // The state before the run is recorded ahead of the trace, the capture and the call count, so
  // that this listing is not taken for the walk's work.
  run.handlesBefore = standin::OpenHandleCount();
  run.treeBefore = standin::ListTree(HKEY_CURRENT_USER, target);
  run.outsideBefore = KeysOutside(target);
  // Off by default; the rules read every call.
  standin::SetTracing(true);
  standin::ClearTrace();
  standin::StartCapture();
  const std::uint64_t start = standin::CallCount();
  // Counts from `start`, as call numbers run on across runs: with start 100 and budget 78, call
  // 178 passes and call 179 throws. The budget is checked first, so `before` does not see the call
  // that exceeds it. `before` is held by reference, so the hook must not outlive this function.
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
  // Reached after a stopped walk too, since RunEntry catches the budget's exception. Removing the
  // hooks here keeps later calls from using this run's budget and the caller's `before`.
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
  // Shows at most kShown calls, and fewer when the trace is shorter. The header gives the full
  // number of lines.
  for (std::size_t i = 0; i < run.trace.size() && i < kShown; ++i) {
    text += "  " + CallText(run.trace[i]) + "\n";
  }
  text += "Its first lines:\n";
  for (std::size_t i = 0; i < run.lines.size() && i < kShown; ++i) {
    text += "  " + run.lines[i] + "\n";
  }
  return text;
}

// The status is printed as recorded, so for a delete it is the NTSTATUS and not the registry error
// that StatusAsRead gives.
std::string CallText(const standin::Call& call) {
  std::string text = "call " + std::to_string(call.number) + " " + standin::OpName(call.op) + "(" + Utf8(call.path);
  if (call.op == standin::Op::OpenKey) {
    text += ", options " + std::to_string(call.options);
  }
  text += ", access " + std::to_string(call.access);
  text += ") = " + std::to_string(call.status);
  if (call.injected) {
    text += " (injected)";
  }
  return text;
}

// Replays the trace in order, starting with the target alone as known. A call on the target's
// child "a" is accepted only after an enumeration of the target returned "a"; an earlier one is
// reported, and so is each repeat. Paths are compared exactly, case included.
std::vector<standin::Call> CallsOnUnlistedKeys(const std::u16string& target, const std::vector<standin::Call>& trace) {
  std::vector<standin::Call> unlisted;
  std::unordered_set<std::u16string> listed = {target};
  for (const auto& call : trace) {
    if (listed.count(call.path) == 0) {
      unlisted.push_back(call);
    }
    // Done after the check above, so a call cannot vouch for its own key. Failed enumerations and
    // names that UsableName turns down add nothing.
    if (call.op == standin::Op::EnumKey && call.status == ERROR_SUCCESS && UsableName(call.name)) {
      listed.insert(Join(call.path, call.name));
    }
  }
  return unlisted;
}

long StatusAsRead(const standin::Call& call) {
  // Only the delete reports an NTSTATUS; the other calls already carry a registry error and pass
  // through unchanged.
  return call.op == standin::Op::DeleteKey ? static_cast<long>(RtlNtStatusToDosError(call.status)) : call.status;
}

std::vector<std::u16string> KeysOutside(const std::u16string& target) {
  std::vector<std::u16string> keys;
  for (auto& path : standin::ListTree(HKEY_CURRENT_USER, u"")) {
    // AtOrBelow wants a separator after the target's path, so with the target Software\TestDir the
    // key Software\TestDir2 counts as outside.
    if (!AtOrBelow(path, target)) {
      keys.push_back(std::move(path));
    }
  }
  return keys;
}

}  // namespace support
