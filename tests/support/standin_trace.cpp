// Reading a recorded trace of the stand-in.
#include "tests/support/standin_trace.h"

#include <unordered_set>

#include "tests/support/paths.h"
#include "tests/support/walker.h"

namespace support {

std::vector<standin::Call> CallsOnUnlistedKeys(const std::u16string& target, const std::vector<standin::Call>& trace) {
  std::vector<standin::Call> unlisted;
  std::unordered_set<std::u16string> listed = {target};
  for (const auto& call : trace) {
    if (listed.count(call.path) == 0) {
      unlisted.push_back(call);
    }
    if (call.op == standin::Op::EnumKey && call.status == ERROR_SUCCESS && UsableName(call.name)) {
      listed.insert(Join(call.path, call.name));
    }
  }
  return unlisted;
}

long StatusAsRead(const standin::Call& call) {
  return call.op == standin::Op::DeleteKey ? static_cast<long>(RtlNtStatusToDosError(call.status)) : call.status;
}

}  // namespace support
