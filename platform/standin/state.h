// Internal state of the stand-in registry, shared by its implementation and
// its test-only interface. Not for product code.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/standin/api.h"
#include "platform/standin/testing.h"

namespace standin::detail {

// Case-insensitive, case-preserving names: the map is keyed by the folded
// name, the node keeps the name as it was created.
struct Node {
  std::u16string name;
  std::weak_ptr<Node> parent;
  std::map<std::u16string, std::shared_ptr<Node>> children;
  std::map<std::u16string, DWORD> valueTypes;  // folded value name -> type
  std::uint64_t lastWrite = 0;
  bool deleted = false;
  bool isLink = false;
  DWORD linkValueType = REG_LINK;
  HKEY linkRoot = nullptr;
  std::u16string linkPath;
  REGSAM denied = 0;  // rights this key's own security refuses everyone
};

struct Handle {
  std::shared_ptr<Node> node;
  HKEY root = nullptr;
  std::u16string path;  // as resolved when opened, for the trace and hooks
  REGSAM access = 0;
  bool open = false;
};

struct State {
  std::map<std::uintptr_t, std::shared_ptr<Node>> roots;
  std::vector<Handle> handles;
  std::vector<std::size_t> freeHandles;
  std::size_t openHandles = 0;
  std::uint64_t clock = 0;
  std::uint64_t calls = 0;
  std::vector<Call> trace;
  bool tracing = true;
  std::vector<Fault> faults;
  CallHook before;
  CallHook after;
  bool capturing = false;
  std::u16string captured;
};

State& GetState();

std::u16string Fold(const std::u16string& name);

// Splits a path on backslashes, skipping empty components.
std::vector<std::u16string> SplitPath(const std::u16string& path);

// The components of both paths, in order, joined by single backslashes.
std::u16string JoinPath(const std::u16string& base, const std::u16string& sub);

std::shared_ptr<Node> RootNode(HKEY root);

// Resolves a path below a node. Links met on the way are followed; the last
// component is followed only when followLastLink is set. Null if absent.
std::shared_ptr<Node> Resolve(const std::shared_ptr<Node>& start, const std::u16string& path, bool followLastLink);

// Unlinks a node from its parent and marks it deleted, so open handles to it
// see ERROR_KEY_DELETED. False for a root.
bool DeleteNode(const std::shared_ptr<Node>& node);

// Moves a key's last-write time forward.
void TouchNode(Node& node);

}  // namespace standin::detail
