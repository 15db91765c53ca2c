// Reads a run's trace through the shared walker: each step the walker takes
// must be the next recorded call, made as that step makes it, and its
// recorded status is the answer. The lines the walker then prints must be
// the run's, and the result its last step gives must be the run's.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "tests/faults/checks.h"
#include "tests/faults/report.h"
#include "tests/support/console.h"
#include "tests/support/paths.h"
#include "tests/support/standin_harness.h"
#include "tests/support/walker.h"

namespace faulttest {
namespace {

using standin::Call;
using standin::Op;
using support::Reply;
using support::Step;
using support::Utf8;

Op OpOf(support::CallKind kind) {
  switch (kind) {
    case support::CallKind::kOpen:
      return Op::OpenKey;
    case support::CallKind::kDelete:
      return Op::DeleteKey;
    case support::CallKind::kQuery:
      return Op::QueryValue;
    case support::CallKind::kList:
      return Op::EnumKey;
    case support::CallKind::kClose:
      return Op::CloseKey;
  }
  return Op::CloseKey;
}

// What the step's call must look like beyond its operation and path; empty
// when it does.
std::string Mismatch(Step step, const Call& call) {
  const support::StepCall expected = support::CallOf(step);
  if (expected.kind == support::CallKind::kOpen && call.options != expected.options) {
    return "options " + std::to_string(call.options) + " where the walk passes " + std::to_string(expected.options);
  }
  if (call.access != expected.access) {
    return std::string(expected.kind == support::CallKind::kOpen ? "asks for" : "on a handle holding") + " access " +
           std::to_string(call.access) + " where the walk's has " + std::to_string(expected.access);
  }
  if (expected.value != nullptr && call.name != support::Literal<std::u16string>(expected.value)) {
    return "asks for the value " + Utf8(call.name);
  }
  if (expected.kind == support::CallKind::kList && call.index != 0) {
    return "enumerates at index " + std::to_string(call.index);
  }
  return {};
}

class TraceSource {
 public:
  TraceSource(const World& world, const WalkRun& run, std::vector<Problem>& problems)
      : world_(world), run_(run), problems_(problems) {}

  Reply<std::u16string> Answer(Step step, const std::u16string& path) {
    Reply<std::u16string> reply;
    reply.answered = false;
    const Op op = OpOf(support::CallOf(step).kind);
    const std::string wanted =
        std::string("the ") + support::StepName(step) + " (" + standin::OpName(op) + " on " + Utf8(path) + ")";
    if (call_ == run_.trace.size()) {
      Fail("no call where the walk must make " + wanted);
      return reply;
    }
    const Call& call = run_.trace[call_++];
    if (call.op != op || call.path != path) {
      Fail("expected " + wanted + ", got " + CallText(call));
      return reply;
    }
    if (const std::string mismatch = Mismatch(step, call); !mismatch.empty()) {
      Fail(wanted + " " + mismatch + ": " + CallText(call));
      return reply;
    }
    reply.answered = true;
    reply.status = support::StatusAsRead(call);
    reply.name = call.name;
    return reply;
  }

  // With nobody else at work, a subkey that stayed keeps its parent: the
  // failure climbs.
  void Ended(const std::u16string& path, const support::LevelEnd& end) {
    if (end.childStayed && end.finalStatus == ERROR_SUCCESS && !world_.concurrent) {
      Fail("level " + Utf8(path) + " was deleted although a subkey of it stayed");
    }
  }

  std::size_t Consumed() const { return call_; }

  void Fail(std::string what) { problems_.push_back(Problem{Rule::Lines, std::move(what)}); }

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

std::vector<Problem> CheckLines(const World& world, const WalkRun& run) {
  std::vector<Problem> problems;
  TraceSource source(world, run, problems);
  support::Walker<std::u16string, TraceSource> walker(source);
  const support::Outcome outcome = walker.Walk(world.target);
  std::vector<std::string> expected = walker.Lines();
  if (outcome == support::Outcome::kUntold) {
    // The call that left the rules is the problem; the lines up to it must
    // still be the walk's.
    expected.resize(std::min(expected.size(), run.lines.size()));
    const std::vector<std::string> before(run.lines.begin(),
                                          run.lines.begin() + static_cast<std::ptrdiff_t>(expected.size()));
    if (const std::string difference = FirstDifference(before, expected); !difference.empty()) {
      source.Fail(difference);
    }
    return problems;
  }
  const bool deleted = outcome == support::Outcome::kDeleted;
  if (run.entry == Entry::Program) {
    expected.push_back(support::ResultLine(deleted ? 1 : 0));
  }
  if (const std::string difference = FirstDifference(run.lines, expected); !difference.empty()) {
    source.Fail(difference);
  }
  if (source.Consumed() != run.trace.size()) {
    source.Fail("calls after the walk ended: " + CallText(run.trace[source.Consumed()]));
  }
  if (!run.result || *run.result != (deleted ? TRUE : FALSE)) {
    source.Fail("the walk returned " + (run.result ? std::to_string(*run.result) : std::string("nothing")) +
                " where its last step makes it " + (deleted ? "1" : "0"));
  }
  return problems;
}

}  // namespace faulttest
