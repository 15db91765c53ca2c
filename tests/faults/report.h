// What a failing case tells: names of rules and entries, calls and faults as
// text, problems as lines, test names from descriptions, and a log that
// shows the first few failing cases in full.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/standin/testing.h"
#include "tests/faults/checks.h"
#include "tests/faults/recorded_run.h"

namespace faulttest {

const char* RuleName(Rule rule);
const char* EntryName(Entry entry);

std::string Describe(const std::vector<Problem>& problems);
std::string CallText(const standin::Call& call);
std::string FaultText(const standin::Fault& fault);

// A description turned into a test name: its letters and digits only.
std::string TestName(const char* description);

// Reports the first few failing cases in full and counts the rest, so one
// broken rule does not bury the output.
class FailureLog {
 public:
  void Add(const std::string& what, const std::vector<Problem>& problems);
  std::size_t Failures() const { return failures_; }
  ~FailureLog();

  FailureLog() = default;
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

 private:
  std::size_t failures_ = 0;
};

}  // namespace faulttest
