// The stand-in registry: keys in memory under HKEY_CURRENT_USER, a handle
// table, and the registry functions the product calls. Each call is
// described to the seam's gate where a test program installed one, which may
// answer it instead of letting it run.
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
constexpr int kMaxLinkHops = 16;
const std::u16string kLinkValueName = u"symboliclinkvalue";  // folded
constexpr ULONG kCustomerBit = 0x20000000;

bool IsPredefined(HKEY hKey) { return RootNode(hKey) != nullptr; }

Handle* FindHandle(HKEY hKey) {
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

HKEY NewHandle(Handle handle) {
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
  Handle* h = FindHandle(hKey);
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
  if (Handle* h = FindHandle(hKey)) {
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

// A link is followed by resolving its target from its own root; chains of
// links are cut off instead of looping, and tell so, as Wine refuses a
// looping link as an invalid parameter.
std::shared_ptr<Node> ResolveFrom(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink,
                                  int hops, bool* looped) {
  std::shared_ptr<Node> node = start;
  const auto parts = SplitPath(path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const auto found = node->children.find(Fold(parts[i]));
    if (found == node->children.end()) {
      return nullptr;
    }
    node = found->second;
    const bool last = i + 1 == parts.size();
    if (node->isLink && (!last || followLastLink)) {
      auto linkRoot = RootNode(node->linkRoot);
      if (hops == kMaxLinkHops) {
        if (looped != nullptr) {
          *looped = true;
        }
        return nullptr;
      }
      if (!linkRoot) {
        return nullptr;
      }
      node = ResolveFrom(linkRoot, node->linkPath, true, hops + 1, looped);
      if (!node) {
        return nullptr;
      }
    }
  }
  return node;
}

}  // namespace

std::shared_ptr<Node> Resolve(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink,
                              bool* looped) {
  return ResolveFrom(start, path, followLastLink, 0, looped);
}

bool DeleteNode(const std::shared_ptr<Node>& node) {
  auto parent = node->parent.lock();
  if (!parent) {
    return false;
  }
  parent->children.erase(Fold(node->name));
  node->deleted = true;
  return true;
}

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
    Handle handle;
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
    Handle* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    if (lpName == nullptr || lpcchName == nullptr || lpReserved != nullptr ||
        (lpClass != nullptr && lpcchClass == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    if (h->node->deleted) {
      return ERROR_KEY_DELETED;
    }
    if ((h->access & KEY_ENUMERATE_SUB_KEYS) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    // A link opened as a link lists its own subkeys, of which it has none.
    const auto& children = h->node->children;
    if (dwIndex >= children.size()) {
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
    Handle* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    if (lpReserved != nullptr || (lpData != nullptr && lpcbData == nullptr)) {
      return ERROR_INVALID_PARAMETER;
    }
    if (h->node->deleted) {
      return ERROR_KEY_DELETED;
    }
    if ((h->access & KEY_QUERY_VALUE) == 0) {
      return ERROR_ACCESS_DENIED;
    }
    const std::u16string folded = Fold(lpValueName != nullptr ? lpValueName : u"");
    DWORD type = REG_NONE;
    if (h->node->isLink && folded == kLinkValueName) {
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
    Handle* h = FindHandle(hKey);
    if (h == nullptr) {
      return ERROR_INVALID_HANDLE;
    }
    State& s = GetState();
    *h = Handle();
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
    Handle* h = FindHandle(hKey);
    if (h == nullptr) {
      return STATUS_INVALID_HANDLE;
    }
    if ((h->access & DELETE) == 0) {
      return STATUS_ACCESS_DENIED;
    }
    // As on Wine: a key already deleted is deleted, and a key with subkeys
    // is refused as access is.
    if (h->node->deleted) {
      return STATUS_SUCCESS;
    }
    if (!h->node->children.empty() || !DeleteNode(h->node)) {
      return STATUS_ACCESS_DENIED;
    }
    return STATUS_SUCCESS;
  });
}

// The statuses the stand-in's delete returns and a few others, as Wine maps
// them; a status with the customer bit passes through unchanged, and any
// other gives the platform's "no message".
ULONG RtlNtStatusToDosError(NTSTATUS Status) {
  if ((static_cast<ULONG>(Status) & kCustomerBit) != 0) {
    return static_cast<ULONG>(Status);
  }
  switch (Status) {
    case STATUS_SUCCESS:
      return ERROR_SUCCESS;
    case STATUS_INVALID_HANDLE:
      return ERROR_INVALID_HANDLE;
    case STATUS_ACCESS_DENIED:
    case STATUS_CANNOT_DELETE:
      return ERROR_ACCESS_DENIED;
    case STATUS_OBJECT_NAME_NOT_FOUND:
      return ERROR_FILE_NOT_FOUND;
    case STATUS_KEY_DELETED:
      return ERROR_KEY_DELETED;
    case STATUS_UNSUCCESSFUL:
      return ERROR_GEN_FAILURE;
    case STATUS_INVALID_PARAMETER:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_MR_MID_NOT_FOUND;
  }
}
