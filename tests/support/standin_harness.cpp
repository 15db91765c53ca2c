// What the stand-in suites share: lines, the guarded run, the call budget.
#include "tests/support/standin_harness.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/standin/utf.h"
#include "regtree/delete_tree.h"

namespace support {

std::string Utf8(const std::u16string& text) { return standin::detail::ToUtf8(text); }

std::vector<std::string> SplitLines(const std::u16string& text) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t end = text.find(u'\n', begin);
    if (end == std::u16string::npos) {
      lines.push_back(Utf8(text.substr(begin)) + "<no newline>");
      break;
    }
    lines.push_back(Utf8(text.substr(begin, end - begin)));
    begin = end + 1;
  }
  return lines;
}

GuardedRun WalkOnGuardedBuffer(const std::u16string& path) {
  constexpr std::size_t kGuard = 16;
  constexpr WCHAR kGuardChar = u'#';
  std::vector<WCHAR> buffer(kDelKeyCch + kGuard, kGuardChar);
  std::copy(path.begin(), path.end(), buffer.begin());
  buffer[path.size()] = u'\0';
  GuardedRun run;
  run.result = DeleteKeyAndSubkeys(HKEY_CURRENT_USER, buffer.data());
  run.restored = std::u16string(buffer.data()) == path;
  run.guardIntact = std::all_of(buffer.begin() + kDelKeyCch, buffer.end(), [&](WCHAR c) { return c == kGuardChar; });
  return run;
}

std::uint64_t BudgetFor(std::size_t keys) { return 14 * (static_cast<std::uint64_t>(keys) + 1) + 64; }

std::uint64_t BudgetForRegistry() { return BudgetFor(standin::ListTree(HKEY_CURRENT_USER, u"").size()); }

void SetCallBudget(std::uint64_t budget, standin::CallHook before) {
  const std::uint64_t start = standin::CallCount();
  standin::SetBeforeHook([start, budget, before = std::move(before)](const standin::Call& call) {
    if (call.number - start > budget) {
      throw BudgetExceeded();
    }
    if (before) {
      before(call);
    }
  });
}

long StatusAsRead(const standin::Call& call) {
  return call.op == standin::Op::DeleteKey ? static_cast<long>(RtlNtStatusToDosError(call.status)) : call.status;
}

std::vector<std::u16string> KeysOutside(const std::u16string& target) {
  std::vector<std::u16string> keys;
  for (auto& path : standin::ListTree(HKEY_CURRENT_USER, u"")) {
    if (!AtOrBelow(path, target)) {
      keys.push_back(std::move(path));
    }
  }
  return keys;
}

}  // namespace support
