// Reads a run's trace through the shared walker. Each step that the walker
// takes must be the next recorded call, made as that step makes it, and the
// call's recorded status is the step's answer (the Calls rule). The lines
// that the walker then prints must be the run's (Lines), and the result
// that its last step gives must be the run's (Result). Where the run and the
// walker part, the first difference is the one problem reported, with what
// came just before it and the walker's rule.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "tests/faults/checks.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_run.h"
#include "tests/support/standin_text.h"
#include "tests/support/standin_trace.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

using standin::Call;
using support::CallText;
using support::HandleRole;
using support::Reply;
using support::Utf8;

// What the step's call must look like beyond its operation and path; empty
// when it does.
std::string Mismatch(Op step, HandleRole handle, const Call& call) {
  const REGSAM access = support::RightsOf(handle);
  if (step == Op::OpenKey && call.options != REG_OPTION_OPEN_LINK) {
    return "options " + std::to_string(call.options) + " where the walk opens as a link";
  }
  if (call.access != access) {
    return std::string(step == Op::OpenKey ? "asks for" : "on a handle holding") + " access " +
           std::to_string(call.access) + " where the walk's has " + std::to_string(access);
  }
  if (step == Op::QueryValue && call.name != support::kLinkValue) {
    return "asks for the value " + Utf8(call.name);
  }
  if (step == Op::EnumKey && call.index != 0) {
    return "enumerates at index " + std::to_string(call.index);
  }
  return {};
}

// Thrown where the trace does not go on as the walk does: the recorded call
// there (or none), and the call the walker asked for.
struct Diverged {
  std::string run;
  std::string rules;
};

class TraceSource {
 public:
  TraceSource(const World& world, const WalkRun& run, std::vector<Problem>& problems)
      : world_(world), run_(run), problems_(problems) {}

  Reply Answer(Op op, HandleRole handle, const std::u16string& path) {
    const std::string wanted = std::string("the ") + support::CallName(op) + " of the " + support::RoleName(handle) +
                               " (" + standin::OpName(op) + " on " + Utf8(path) + ")";
    if (call_ == run_.trace.size()) {
      throw Diverged{"no more calls", wanted};
    }
    const Call& call = run_.trace[call_];
    if (call.op != op || call.path != path) {
      throw Diverged{CallText(call), wanted};
    }
    if (const std::string mismatch = Mismatch(op, handle, call); !mismatch.empty()) {
      throw Diverged{CallText(call) + ", which " + mismatch, wanted};
    }
    ++call_;
    Reply reply;
    reply.status = support::StatusAsRead(call);
    reply.name = call.name;
    return reply;
  }

  // With nobody else at work, a subkey that stayed keeps its parent: the
  // failure climbs.
  void Ended(const std::u16string& path, const support::LevelEnd& end) {
    if (end.childStayed && end.finalStatus == ERROR_SUCCESS && !world_.concurrent) {
      Fail(Rule::PostOrder, "level " + Utf8(path) + " was deleted although a subkey of it stayed");
    }
  }

  // The calls read so far.
  std::size_t Consumed() const { return call_; }

  // The recorded call before call `index` (from 0), as text; empty for the
  // first.
  std::string Before(std::size_t index) const { return index == 0 ? std::string() : CallText(run_.trace[index - 1]); }

  void Fail(Rule rule, std::string what) { problems_.push_back(Problem{rule, std::move(what)}); }

 private:
  const World& world_;
  const WalkRun& run_;
  std::vector<Problem>& problems_;
  std::size_t call_ = 0;
};

// The one problem of a line where the run and the rules part.
template <class Walker>
Problem LineParting(const Walker& walker, const std::vector<std::string>& lines,
                    const std::vector<std::string>& expected, std::size_t i) {
  return {Rule::Lines, support::LinePartingText(lines, expected, i, walker.LineWhy(i))};
}

}  // namespace

std::vector<Problem> CheckTrace(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  TraceSource source(world, run, problems);
  support::Walker<TraceSource> walker(source);
  bool deleted = false;
  try {
    deleted = walker.Walk(world.target);
  } catch (const Diverged& diverged) {
    // The first difference is the problem: a line the run printed before
    // the call that left the rules, or else that call.
    const std::vector<std::string>& expected = walker.Lines();
    if (const auto line = support::FirstDifference(run.lines, expected, std::min(expected.size(), run.lines.size()))) {
      return {LineParting(walker, run.lines, expected, *line)};
    }
    const std::size_t call = source.Consumed();
    return {{Rule::Calls, support::PartingText("call " + std::to_string(call + 1), diverged.run, diverged.rules,
                                               source.Before(call), walker.CallWhy())}};
  }
  std::vector<std::string> expected = walker.Lines();
  if (run.entry == Entry::Program) {
    expected.push_back(support::ResultLine(deleted ? 1 : 0));
  }
  if (const auto line = support::FirstDifference(run.lines, expected)) {
    return {LineParting(walker, run.lines, expected, *line)};
  }
  if (source.Consumed() != run.trace.size()) {
    const std::size_t call = source.Consumed();
    return {{Rule::Calls, support::PartingText("call " + std::to_string(call + 1), CallText(run.trace[call]),
                                               "no more calls", source.Before(call), walker.Ended())}};
  }
  if (!run.result || *run.result != (deleted ? TRUE : FALSE)) {
    return {{Rule::Result,
             support::PartingText("its result", run.result ? std::to_string(*run.result) : std::string("nothing"),
                                  deleted ? "1" : "0", source.Before(run.trace.size()), walker.Ended())}};
  }
  return problems;
}

}  // namespace faulttest
