// The five registry calls that the product makes on the stand-in:
// RegOpenKeyExW, RegEnumKeyExW, RegQueryValueExW, RegCloseKey and
// NtDeleteKey, with the table of the handles they open. Each call is
// described to the seam's gate where a test program installed one, and the
// gate may answer it instead of letting it run. Paths are resolved in
// resolve.cpp, and statuses mapped in status_map.cpp.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>

#include "platform/standin/api.h"
#include "platform/standin/seam.h"
#include "platform/standin/state.h"

namespace standin::detail {
namespace {

constexpr std::uintptr_t kFirstHandle = 0x1000;
constexpr std::uintptr_t kHandleStep = 4;
const std::u16string kLinkValueName = u"symboliclinkvalue";  // folded

bool IsPredefined(HKEY hKey) { return RootNode(hKey) != nullptr; }

// A link with its value: its own subkeys are neither listed nor in the way
// of its delete. Without the value it is listed and deleted as a key.
bool LeadsToItsTarget(const Node& node) { return node.isLink && node.hasLinkValue; }

HandleEntry* FindHandle(HKEY hKey) {
  const auto value = reinterpret_cast<std::uintptr_t>(hKey);
  if (value < kFirstHandle || (value - kFirstHandle) % kHandleStep != 0) {
    return nullptr;
  }
  const std::size_t index = (value - kFirstHandle) / kHandleStep;
  auto& handles = GetState().handles;
  if (index >= handles.size() || !handles[index].open) {
    return nullptr;
  }
  return &handles[index];
}

HKEY NewHandle(HandleEntry handle) {
  State& s = GetState();
  std::size_t index = 0;
  if (!s.freeHandles.empty()) {
    index = s.freeHandles.back();
    s.freeHandles.pop_back();
    s.handles[index] = std::move(handle);
  } else {
    index = s.handles.size();
    s.handles.push_back(std::move(handle));
  }
  s.handles[index].open = true;
  ++s.openHandles;
  return reinterpret_cast<HKEY>(kFirstHandle + index * kHandleStep);
}

// Where a call names a key relative to a root or an open handle.
struct Target {
  LONG status = ERROR_SUCCESS;
  HKEY root = nullptr;
  std::u16string path;  // relative to root
  std::shared_ptr<Node> base;
  std::u16string sub;  // relative to base
};

Target Locate(HKEY hKey, LPCWSTR lpSubKey) {
  Target t;
  t.sub = lpSubKey != nullptr ? std::u16string(lpSubKey) : std::u16string();
  if (auto root = RootNode(hKey)) {
    t.root = hKey;
    t.base = root;
    t.path = JoinPath(u"", t.sub);
    return t;
  }
  HandleEntry* h = FindHandle(hKey);
  if (h == nullptr) {
    t.status = ERROR_INVALID_HANDLE;
    return t;
  }
  t.root = h->root;
  t.base = h->node;
  t.path = JoinPath(h->path, t.sub);
  if (h->node->deleted) {
    t.status = ERROR_KEY_DELETED;
  }
  return t;
}

// A call on a handle names the key the handle was opened on.
void DescribeHandleCall(CallDescription& call, Op op, HKEY hKey) {
  call.op = op;
  if (HandleEntry* h = FindHandle(hKey)) {
    call.root = h->root;
    call.path = h->path;
    call.access = h->access;
  }
}

// Runs the call's own work, through the gate where a test program installed
// one. The call is described only then, so that programs pay nothing for it.
template <typename Describer, typename Body>
LONG ThroughGate(const Describer& describe, const Body& body) {
  const Gate gate = TheSeam().gate;
  CallDescription call;
  if (gate == nullptr) {
    return body(call);
  }
  describe(call);
  return gate(call, CallBody(body));
}

}  // namespace
}  // namespace standin::detail

using namespace standin::detail;
using standin::CallDescription;
using standin::Op;

LONG RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, HKEY* phkResult) {
  const Target t = Locate(hKey, lpSubKey);
  const auto describe = [&](CallDescription& call) {
    call.op = Op::OpenKey;
    call.root = t.root;
    call.path = t.path;
    call.options = ulOptions;
    call.access = samDesired;
  };
  return ThroughGate(describe, [&](CallDescription&) -> LONG {
    if (phkResult == nullptr) {
      return ERROR_INVALID_PARAMETER;
    }
    *phkResult = nullptr;
    if (t.status != ERROR_SUCCESS) {
      return t.status;
    }
    // As on Wine: a path may hold doubled and trailing separators, but not
    // start with one.
    if (!t.sub.empty() && t.sub.front() == u'\\') {
      return ERROR_BAD_PATHNAME;
    }
    // Links on the way are followed; the last one only without
    // REG_OPTION_OPEN_LINK. Security is the opened key's own: a link's when
    // opened as a link, its target's otherwise.
    bool looped = false;
    auto node = Resolve(t.base, t.sub, (ulOptions & REG_OPTION_OPEN_LINK) == 0, &looped);
    if (!node) {
      return looped ? ERROR_INVALID_PARAMETER : ERROR_FILE_NOT_FOUND;
    }
    if (Refuses(GetState(), *node, samDesired)) {
      return ERROR_ACCESS_DENIED;
    }
    HandleEntry handle;
    handle.node = node;
    handle.root = t.root;
    handle.path = t.path;
    handle.access = samDesired;
    *phkResult = NewHandle(std::move(handle));
    return ERROR_SUCCESS;
  });
}

LONG RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPWSTR lpClass,
                   DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  const auto describe = [&](CallDescription& call) {
    DescribeHandleCall(call, Op::EnumKey, hKey);
    call.index = dwIndex;
  };
  return ThroughGate(describe, [&](CallDescription& call) -> LONG {
    HandleEntry* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr ||
        (lpClass != nullptr && lpcchClass == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    // As on Wine, access is checked before the key's deletion.
    if ((h->access & KEY_ENUMERATE_SUB_KEYS) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    if (h->node->deleted) {
      return ERROR_KEY_DELETED;
    }
    // A link opened as a link lists nothing, even the subkeys of its own
    // that a hive file may give it; but one without its value lists them.
    const auto& children = h->node->children;
    if (LeadsToItsTarget(*h->node) || dwIndex >= children.size()) {
      return ERROR_NO_MORE_ITEMS;
    }
    const Node& child = *std::next(children.begin(), dwIndex)->second;
    if (child.name.size() + 1 > *lpcchName) {
      return ERROR_MORE_DATA;
    }
    child.name.copy(lpName, child.name.size());
    lpName[child.name.size()] = u'\0';
    *lpcchName = static_cast<DWORD>(child.name.size());
    if (lpClass != nullptr && *lpcchClass > 0) {
      lpClass[0] = u'\0';
      *lpcchClass = 0;
    }
    if (lpftLastWriteTime != nullptr) {
      *lpftLastWriteTime = FILETIME{0, 0};  // no clock is kept: nothing reads it
    }
    call.name = child.name;
    return ERROR_SUCCESS;
  });
}

LONG RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  const auto describe = [&](CallDescription& call) {
    DescribeHandleCall(call, Op::QueryValue, hKey);
    call.name = lpValueName != nullptr ? lpValueName : u"";
  };
  return ThroughGate(describe, [&](CallDescription&) -> LONG {
    HandleEntry* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    if ((h->access & KEY_QUERY_VALUE) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    if (h->node->deleted) {
      return ERROR_KEY_DELETED;
    }
    const std::u16string folded = Fold(lpValueName != nullptr ? lpValueName : u"");
    DWORD type = REG_NONE;
    if (h->node->isLink && h->node->hasLinkValue && folded == kLinkValueName) {
      type = h->node->linkValueType;
    } else if (auto found = h->node->valueTypes.find(folded); found != h->node->valueTypes.end()) {
      type = found->second;
    } else {
      return ERROR_FILE_NOT_FOUND;
    }
    if (lpType != nullptr) {
      *lpType = type;
    }
    if (lpcbData != nullptr) {
      *lpcbData = 0;  // values carry no data here
    }
    return ERROR_SUCCESS;
  });
}

LONG RegCloseKey(HKEY hKey) {
  const auto describe = [&](CallDescription& call) { DescribeHandleCall(call, Op::CloseKey, hKey); };
  return ThroughGate(describe, [&](CallDescription&) -> LONG {
    if (IsPredefined(hKey)) {
      return ERROR_SUCCESS;
    }
    HandleEntry* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    State& s = GetState();
    *h = HandleEntry();
    s.freeHandles.push_back(static_cast<std::size_t>(h - s.handles.data()));
    --s.openHandles;
    return ERROR_SUCCESS;
  });
}

NTSTATUS NtDeleteKey(HANDLE KeyHandle) {
  const auto hKey = static_cast<HKEY>(KeyHandle);
  const auto describe = [&](CallDescription& call) { DescribeHandleCall(call, Op::DeleteKey, hKey); };
  return ThroughGate(describe, [&](CallDescription&) -> LONG {
    // A predefined root is no handle of an opened key.
    HandleEntry* h = FindHandle(hKey);
    if (h == nullptr) {
      return STATUS_INVALID_HANDLE;
    }
    if ((h->access & DELETE) == 0) {
      return STATUS_ACCESS_DENIED;
    }
    // As on Wine: a key already deleted is deleted, and a key with subkeys
    // is refused as access is; a link goes with the subkeys of its own that
    // a hive file may give it, but one without its value is refused with
    // them.
    if (h->node->deleted) {
      return STATUS_SUCCESS;
    }
    if ((!h->node->children.empty() && !LeadsToItsTarget(*h->node)) || !DeleteNode(h->node)) {
      return STATUS_ACCESS_DENIED;
    }
    return STATUS_SUCCESS;
  });
}
