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

// One line a problem: its rule, then what broke it. Where the run parts
// from the walker's rules, that first problem alone: the rest follow from it.
std::string ProblemsText(const std::vector<Problem>& problems);
std::string FaultText(const standin::Fault& fault);

// A description turned into a test name: its letters and digits only.
std::string TestName(const char* description);

// Reports a test's failing cases as one failure of the test: the first few
// in full and a count of the rest, so one broken rule does not bury the
// output. A case whose run parts from the walker's rules is told alone and
// ends the test, since every case after it would part there too.
class FailureLog {
 public:
  // False once the test is to run no more cases.
  bool Add(const std::string& what, const std::vector<Problem>& problems);
  std::size_t Failures() const { return failures_; }
  ~FailureLog();

  FailureLog() = default;
  FailureLog(const FailureLog&) = delete;
  FailureLog& operator=(const FailureLog&) = delete;

 private:
  std::size_t failures_ = 0;
  std::string shown_;
};

}  // namespace faulttest
