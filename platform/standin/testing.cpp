// Test-only interface of the stand-in registry, and what stands behind it:
// the gate that numbers every call, runs the hooks, applies the faults and
// records the trace, and the console capture. None of it is in the library
// the product links.
#include "platform/standin/testing.h"

#include <algorithm>
#include <utility>

#include "platform/standin/state.h"

namespace standin {
namespace {

using detail::GetState;
using detail::Node;

constexpr std::size_t kMaxNameLength = 255;

// Everything a test can set or read about the calls and the console.
struct Machinery {
  std::uint64_t calls = 0;
  std::vector<Call> trace;
  bool tracing = false;
  std::vector<Fault> faults;
  CallHook before;
  CallHook after;
  std::u16string captured;
};

Machinery& Machine() {
  static Machinery machinery;
  return machinery;
}

Op OpOf(detail::Operation op) {
  switch (op) {
    case detail::Operation::DeleteKey:
      return Op::DeleteKey;
    case detail::Operation::OpenKey:
      return Op::OpenKey;
    case detail::Operation::EnumKey:
      return Op::EnumKey;
    case detail::Operation::QueryValue:
      return Op::QueryValue;
    case detail::Operation::CloseKey:
      return Op::CloseKey;
  }
  return Op::DeleteKey;
}

bool Matches(const Fault& fault, const Call& call) {
  if (fault.op && *fault.op != call.op) {
    return false;
  }
  if (fault.path && detail::Fold(detail::JoinPath(u"", *fault.path)) != detail::Fold(call.path)) {
    return false;
  }
  return call.number >= fault.fromCall;
}

LONG Observe(detail::Request& request, const detail::CallBody& body) {
  Machinery& m = Machine();
  Call call;
  call.number = ++m.calls;
  call.op = OpOf(request.op);
  call.root = request.root;
  call.path = request.path;
  call.options = request.options;
  call.access = request.access;
  call.index = request.index;
  call.name = request.name;
  if (m.before) {
    m.before(call);
  }
  // Looked up after the hook, which may add or clear faults.
  const auto fault = std::find_if(m.faults.begin(), m.faults.end(), [&](const Fault& f) { return Matches(f, call); });
  call.injected = fault != m.faults.end();
  if (call.injected) {
    call.status = fault->status;
    if (fault->once) {
      m.faults.erase(fault);
    }
  } else {
    call.status = body(request);
    call.name = request.name;
  }
  if (m.tracing) {
    m.trace.push_back(call);
  }
  if (m.after) {
    m.after(call);
  }
  return call.status;
}

// In place before main, so that a test program's every call is numbered.
[[maybe_unused]] const bool kGateInstalled = [] {
  GetState().gate = &Observe;
  return true;
}();

bool ValidName(const std::u16string& name) { return !name.empty() && name.size() <= kMaxNameLength; }

// The child of that name, created if missing.
std::shared_ptr<Node> Child(const std::shared_ptr<Node>& node, const std::u16string& name) {
  auto& slot = node->children[detail::Fold(name)];
  if (!slot) {
    slot = std::make_shared<Node>();
    slot->name = name;
    slot->parent = node;
  }
  return slot;
}

// Walks to the key, creating what is missing; links on the way are followed.
std::shared_ptr<Node> Create(HKEY root, const std::u16string& path) {
  auto node = detail::RootNode(root);
  if (!node) {
    return nullptr;
  }
  for (const auto& part : detail::SplitPath(path)) {
    if (!ValidName(part)) {
      return nullptr;
    }
    if (node->isLink) {
      node = detail::Resolve(detail::RootNode(node->linkRoot), node->linkPath, true);
      if (!node) {
        return nullptr;
      }
    }
    node = Child(node, part);
  }
  return node;
}

void RemoveBelow(const std::shared_ptr<Node>& node) {
  while (!node->children.empty()) {
    auto child = node->children.begin()->second;
    RemoveBelow(child);
    detail::DeleteNode(child);
  }
}

void List(const Node& node, const std::u16string& prefix, std::vector<std::u16string>& out) {
  for (const auto& entry : node.children) {
    const std::u16string path = prefix.empty() ? entry.second->name : prefix + u"\\" + entry.second->name;
    out.push_back(path);
    List(*entry.second, path, out);
  }
}

}  // namespace

const char* OpName(Op op) {
  switch (op) {
    case Op::DeleteKey:
      return "RegDeleteKeyW";
    case Op::OpenKey:
      return "RegOpenKeyExW";
    case Op::EnumKey:
      return "RegEnumKeyExW";
    case Op::QueryValue:
      return "RegQueryValueExW";
    case Op::CloseKey:
      return "RegCloseKey";
  }
  return "?";
}

void Reset() {
  detail::State& s = GetState();
  RemoveBelow(s.currentUser);
  s.handles.clear();
  s.freeHandles.clear();
  s.openHandles = 0;
  s.gate = &Observe;
  s.console = nullptr;
  Machine() = Machinery();
}

bool CreateKey(HKEY root, const std::u16string& path) { return Create(root, path) != nullptr; }

bool CreateRawKey(HKEY root, const std::u16string& parent, const std::u16string& name) {
  auto node = Create(root, parent);
  if (!node || node->isLink || name.size() > kMaxNameLength) {
    return false;
  }
  Child(node, name);
  return true;
}

bool KeyExists(HKEY root, const std::u16string& path) {
  auto start = detail::RootNode(root);
  return start && detail::Resolve(start, path, false) != nullptr;
}

bool CreateLink(HKEY root, const std::u16string& path, HKEY targetRoot, const std::u16string& targetPath,
                DWORD valueType) {
  if (!detail::RootNode(targetRoot) || detail::SplitPath(path).empty()) {
    return false;
  }
  auto node = Create(root, path);
  if (!node || !node->children.empty()) {
    return false;
  }
  node->isLink = true;
  node->linkValueType = valueType;
  node->linkRoot = targetRoot;
  node->linkPath = detail::JoinPath(targetPath, u"");
  return true;
}

bool SetValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, true) : nullptr;
  if (!node) {
    return false;
  }
  node->valueTypes[detail::Fold(valueName)] = type;
  return true;
}

bool DenyAccess(HKEY root, const std::u16string& path, REGSAM rights) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  if (!node || node == start) {
    return false;
  }
  node->denied |= rights;
  return true;
}

bool RemoveTree(HKEY root, const std::u16string& path) {
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  if (!node || node == start) {
    return false;
  }
  RemoveBelow(node);
  return detail::DeleteNode(node);
}

std::vector<std::u16string> ListTree(HKEY root, const std::u16string& path) {
  std::vector<std::u16string> out;
  auto start = detail::RootNode(root);
  auto node = start ? detail::Resolve(start, path, false) : nullptr;
  if (node) {
    List(*node, detail::JoinPath(path, u""), out);
  }
  return out;
}

std::size_t OpenHandleCount() { return GetState().openHandles; }

void AddFault(const Fault& fault) { Machine().faults.push_back(fault); }
void ClearFaults() { Machine().faults.clear(); }

void SetBeforeHook(CallHook hook) { Machine().before = std::move(hook); }
void SetAfterHook(CallHook hook) { Machine().after = std::move(hook); }

const std::vector<Call>& Trace() { return Machine().trace; }
void ClearTrace() { Machine().trace.clear(); }
void SetTracing(bool on) { Machine().tracing = on; }
std::uint64_t CallCount() { return Machine().calls; }

void StartCapture() {
  Machine().captured.clear();
  GetState().console = &Machine().captured;
}

std::u16string TakeCapture() { return std::exchange(Machine().captured, std::u16string()); }

void StopCapture() {
  GetState().console = nullptr;
  Machine().captured.clear();
}

}  // namespace standin
