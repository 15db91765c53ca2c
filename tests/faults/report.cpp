// What a failing case tells, and the log that keeps it short.
#include "tests/faults/report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/support/standin_text.h"

namespace faulttest {
namespace {

// Failing cases shown in full; the rest are counted.
constexpr std::size_t kShown = 8;

}  // namespace

const char* RuleName(Rule rule) {
  switch (rule) {
    case Rule::Setup:
      return "set-up";
    case Rule::Terminates:
      return "terminates";
    case Rule::Exit:
      return "exit code";
    case Rule::Calls:
      return "calls";
    case Rule::Lines:
      return "lines";
    case Rule::Result:
      return "result";
    case Rule::Truth:
      return "truth";
    case Rule::Outside:
      return "outside";
    case Rule::PostOrder:
      return "post-order";
    case Rule::Naming:
      return "naming";
    case Rule::Handles:
      return "handles";
    case Rule::Buffer:
      return "buffer";
    case Rule::SecondRun:
      return "second run";
  }
  return "?";
}

std::string ProblemsText(const std::vector<Problem>& problems) {
  std::string text;
  const auto parting = std::find_if(problems.begin(), problems.end(), Parts);
  if (parting != problems.end()) {
    return std::string("[") + RuleName(parting->rule) + "] " + parting->what + "\n";
  }
  for (const auto& problem : problems) {
    text += std::string("[") + RuleName(problem.rule) + "] " + problem.what + "\n";
  }
  return text;
}

std::string FaultText(const standin::Fault& fault) {
  std::string text = fault.op ? standin::OpName(*fault.op) : "any call";
  if (fault.path) {
    text += " on " + support::Utf8(*fault.path);
  }
  if (fault.access) {
    text += " with access " + std::to_string(*fault.access);
  }
  // A fault fires at matching calls only: a once fault at the first of them
  // from its call number on, which need not be that very call.
  text += std::string(fault.once ? " at the first match from call " : " at every match from call ") +
          std::to_string(fault.fromCall) + (fault.once ? "" : " on") + " returns " + std::to_string(fault.status);
  return text;
}

std::string TestName(const char* description) {
  std::string name;
  for (const char* p = description; *p != '\0'; ++p) {
    if (std::isalnum(static_cast<unsigned char>(*p)) != 0) {
      name += *p;
    }
  }
  return name;
}

bool FailureLog::Add(const std::string& what, const std::vector<Problem>& problems) {
  if (problems.empty()) {
    return true;
  }
  if (std::any_of(problems.begin(), problems.end(), Parts)) {
    shown_ = what + "\n" + ProblemsText(problems);
    failures_ = 1;
    return false;
  }
  if (++failures_ <= kShown) {
    shown_ += what + "\n" + ProblemsText(problems);
  }
  return true;
}

FailureLog::~FailureLog() {
  if (failures_ == 0) {
    return;
  }
  if (failures_ > kShown) {
    shown_ += std::to_string(failures_ - kShown) + " more failing cases not shown";
  }
  ADD_FAILURE() << shown_;
}

}  // namespace faulttest
