// Test-only: watching the stand-in's registry calls and its console. This
// observer numbers every call, runs hooks before and after it, makes
// matching calls fail, records the trace and captures what wprintf writes.
// It sits behind the seam's gate and console, which programs leave empty.
// It is linked only into tests and benchmarks.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/standin/api.h"
#include "platform/standin/seam.h"

namespace standin {

// A registry call as the observer records it: the stand-in's description,
// and what the observer alone knows of it.
struct Call : CallDescription {
  std::uint64_t number = 0;  // 1 for the first call since the last reset
  // What the call returned: an NTSTATUS for DeleteKey, a registry status
  // otherwise. Not known yet to a before-call hook.
  LONG status = ERROR_SUCCESS;
  bool injected = false;  // the status came from a fault, not from the call's own work
};

// The platform's name for the function behind each operation, from the
// one table of the calls' names (platform/vocabulary.h).
using regdel::OpName;

// Makes matching calls return `status` without doing anything: an NTSTATUS
// for DeleteKey, a registry status otherwise. A call matches when its
// operation is `op`, it names `path` (compared case-insensitively), it asks
// for or holds at least the rights in `access` (each: any if unset) and its
// number is at least `fromCall`. A `once` fault fires on its first match
// only. Built by name, each step narrowing the one before:
//   Fault::On(Op::DeleteKey).At(path).Returning(STATUS_ACCESS_DENIED).Once()
struct Fault {
  std::optional<Op> op;
  std::optional<std::u16string> path;
  std::uint64_t fromCall = 0;
  bool once = false;
  LONG status = ERROR_ACCESS_DENIED;
  std::optional<REGSAM> access;

  static Fault On(Op op) {
    Fault fault;
    fault.op = op;
    return fault;
  }
  Fault At(std::u16string key) const {
    Fault fault = *this;
    fault.path = std::move(key);
    return fault;
  }
  Fault WithAccess(REGSAM rights) const {
    Fault fault = *this;
    fault.access = rights;
    return fault;
  }
  Fault FromCall(std::uint64_t number) const {
    Fault fault = *this;
    fault.fromCall = number;
    return fault;
  }
  Fault Once() const {
    Fault fault = *this;
    fault.once = true;
    return fault;
  }
  Fault Returning(LONG answer) const {
    Fault fault = *this;
    fault.status = answer;
    return fault;
  }
};

using CallHook = std::function<void(const Call&)>;

// Clears the call count, trace, faults, hooks and capture and turns tracing
// off. The gate is in place from before main on, so that a test program's
// every call is numbered.
void ResetCalls();

void AddFault(const Fault& fault);
void ClearFaults();

// Run before the call is carried out (status not known yet) and after it.
void SetBeforeHook(CallHook hook);
void SetAfterHook(CallHook hook);

const std::vector<Call>& Trace();
void ClearTrace();
// Off after a reset, so that long runs keep memory flat: a test that reads
// the trace turns it on. Calls are numbered and hooked either way.
void SetTracing(bool on);
std::uint64_t CallCount();

// While capturing, wprintf writes into a buffer instead of standard output.
void StartCapture();
std::u16string TakeCapture();
void StopCapture();

}  // namespace standin
