// What a failing case tells: names of rules, faults and problems as text,
// test names from descriptions, and a log that shows the first few failing
// cases in full. Calls and entries are named by tests/support.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/standin/testing.h"
#include "tests/faults/checks.h"

namespace faulttest {

const char* RuleName(Rule rule);

// One line a problem: its rule, then what broke it.
std::string ProblemsText(const std::vector<Problem>& problems);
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
