// The observer behind the seam. Its gate numbers every call, runs the
// hooks, applies the faults and records the trace; its console captures
// what wprintf writes. None of it is in the library that programs link.
#include "platform/standin/testing_calls.h"

#include <algorithm>
#include <utility>

#include "platform/standin/state.h"

namespace standin {
namespace {

// Everything a test can set or read about the calls and the console.
struct Observer {
  std::uint64_t calls = 0;
  std::vector<Call> trace;
  bool tracing = false;
  std::vector<Fault> faults;
  CallHook before;
  CallHook after;
  std::u16string captured;
};

Observer& TheObserver() {
  static Observer observer;
  return observer;
}

bool Matches(const Fault& fault, const Call& call) {
  if (fault.op && *fault.op != call.op) {
    return false;
  }
  if (fault.access && (call.access & *fault.access) != *fault.access) {
    return false;
  }
  if (fault.path && detail::Fold(detail::JoinPath(u"", *fault.path)) != detail::Fold(call.path)) {
    return false;
  }
  return call.number >= fault.fromCall;
}

LONG Observe(CallDescription& described, const CallBody& body) {
  Observer& o = TheObserver();
  Call call;
  static_cast<CallDescription&>(call) = std::move(described);
  call.number = ++o.calls;
  if (o.before) {
    o.before(call);
  }
  // Looked up after the hook, which may add or clear faults.
  const auto fault = std::find_if(o.faults.begin(), o.faults.end(), [&](const Fault& f) { return Matches(f, call); });
  call.injected = fault != o.faults.end();
  if (call.injected) {
    call.status = fault->status;
    if (fault->once) {
      o.faults.erase(fault);
    }
  } else {
    call.status = body(call);
  }
  if (o.tracing) {
    o.trace.push_back(call);
  }
  if (o.after) {
    o.after(call);
  }
  return call.status;
}

// In place before main, and for good: the one installation of the gate.
[[maybe_unused]] const bool kGateInstalled = [] {
  TheSeam().gate = &Observe;
  return true;
}();

}  // namespace

void ResetCalls() {
  TheSeam().console = nullptr;
  TheObserver() = Observer();
}

void AddFault(const Fault& fault) { TheObserver().faults.push_back(fault); }
void ClearFaults() { TheObserver().faults.clear(); }

void SetBeforeHook(CallHook hook) { TheObserver().before = std::move(hook); }
void SetAfterHook(CallHook hook) { TheObserver().after = std::move(hook); }

const std::vector<Call>& Trace() { return TheObserver().trace; }
void ClearTrace() { TheObserver().trace.clear(); }
void SetTracing(bool on) { TheObserver().tracing = on; }
std::uint64_t CallCount() { return TheObserver().calls; }

void StartCapture() {
  TheObserver().captured.clear();
  TheSeam().console = &TheObserver().captured;
}

std::u16string TakeCapture() { return std::exchange(TheObserver().captured, std::u16string()); }

void StopCapture() {
  TheSeam().console = nullptr;
  TheObserver().captured.clear();
}

}  // namespace standin
