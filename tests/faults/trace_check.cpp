// Reads a run's trace through the shared walker: each step the walker takes
// must be the next recorded call, made as that step makes it, and its
// recorded status is the answer (Calls). The lines the walker then prints
// must be the run's (Lines), and the result its last step gives must be the
// run's (Result).
#include <algorithm>
#include <cstddef>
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

// Thrown where the trace does not go on as the walk does.
struct Diverged {
  std::string what;
};

class TraceSource {
 public:
  TraceSource(const World& world, const WalkRun& run, std::vector<Problem>& problems)
      : world_(world), run_(run), problems_(problems) {}

  Reply Answer(Op op, HandleRole handle, const std::u16string& path) {
    const std::string wanted = std::string("the ") + support::CallName(op) + " of the " + support::RoleName(handle) +
                               " (" + standin::OpName(op) + " on " + Utf8(path) + ")";
    if (call_ == run_.trace.size()) {
      throw Diverged{"no call where the walk must make " + wanted};
    }
    const Call& call = run_.trace[call_++];
    if (call.op != op || call.path != path) {
      throw Diverged{"expected " + wanted + ", got " + CallText(call)};
    }
    if (const std::string mismatch = Mismatch(op, handle, call); !mismatch.empty()) {
      throw Diverged{wanted + " " + mismatch + ": " + CallText(call)};
    }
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

  std::size_t Consumed() const { return call_; }

  void Fail(Rule rule, std::string what) { problems_.push_back(Problem{rule, std::move(what)}); }

 private:
  const World& world_;
  const WalkRun& run_;
  std::vector<Problem>& problems_;
  std::size_t call_ = 0;
};

// The first line where the run and the rules part, if any.
std::string FirstDifference(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < lines.size() || i < expected.size(); ++i) {
    if (i == lines.size()) {
      return "missing line " + std::to_string(i + 1) + ": the rules give \"" + expected[i] + "\"";
    }
    if (i == expected.size()) {
      return "line " + std::to_string(i + 1) + " after the last the rules give: \"" + lines[i] + "\"";
    }
    if (lines[i] != expected[i]) {
      return "line " + std::to_string(i + 1) + ": \"" + lines[i] + "\", the rules give \"" + expected[i] + "\"";
    }
  }
  return {};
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
    // The call that left the rules is the problem; the lines up to it must
    // still be the walk's.
    source.Fail(Rule::Calls, diverged.what);
    std::vector<std::string> expected = walker.Lines();
    expected.resize(std::min(expected.size(), run.lines.size()));
    const std::vector<std::string> before(run.lines.begin(),
                                          run.lines.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    if (const std::string difference = FirstDifference(before, expected); !difference.empty()) {
      source.Fail(Rule::Lines, difference);
    }
    return problems;
  }
  std::vector<std::string> expected = walker.Lines();
  if (run.entry == Entry::Program) {
    expected.push_back(support::ResultLine(deleted ? 1 : 0));
  }
  if (const std::string difference = FirstDifference(run.lines, expected); !difference.empty()) {
    source.Fail(Rule::Lines, difference);
  }
  if (source.Consumed() != run.trace.size()) {
    source.Fail(Rule::Calls, "calls after the walk ended: " + CallText(run.trace[source.Consumed()]));
  }
  if (!run.result || *run.result != (deleted ? TRUE : FALSE)) {
    source.Fail(Rule::Result, "the walk returned " +
                                  (run.result ? std::to_string(*run.result) : std::string("nothing")) +
                                  " where its last step makes it " + (deleted ? "1" : "0"));
  }
  return problems;
}

}  // namespace faulttest
