// Test-only interface of the stand-in registry: build and inspect trees,
// make calls fail, watch the calls as they happen, capture the console.
// Linked only into tests; the product never includes this header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/standin/api.h"

namespace standin {

enum class Op { DeleteKey, OpenKey, EnumKey, QueryValue, CloseKey };

const char* OpName(Op op);

// One platform call as the stand-in saw it. `path` is the key the call names,
// relative to `root`: the path passed for delete and open, the opened key's
// path for calls on a handle.
struct Call {
  std::uint64_t number = 0;  // 1 for the first call since Reset
  Op op = Op::DeleteKey;
  HKEY root = nullptr;
  std::u16string path;
  DWORD options = 0;
  REGSAM access = 0;
  DWORD index = 0;
  std::u16string name;  // the subkey name an enumeration returned
  LONG status = ERROR_SUCCESS;
  bool injected = false;  // the status came from a Fault
};

// Makes matching calls return `status` without doing anything. A call
// matches when its operation is `op` (any if unset), it names `path` (any if
// unset; compared case-insensitively) and its number is at least `fromCall`.
// A `once` fault fires on its first match only.
struct Fault {
  std::optional<Op> op;
  std::optional<std::u16string> path;
  std::uint64_t fromCall = 0;
  bool once = false;
  LONG status = ERROR_ACCESS_DENIED;
};

using CallHook = std::function<void(const Call&)>;

// Empties the registry and clears handles, trace, faults, hooks and capture;
// turns tracing off.
void Reset();

// Creates the key and any missing parents (through links). False for an
// invalid name. Names may hold any unit but the separator, NUL included, as
// the platform's native interface allows.
bool CreateKey(HKEY root, const std::u16string& path);
// Creates a subkey of `parent` (created as above) whose name is taken as it
// stands, even empty or holding separators, as a hive written by other means
// could hold it.
bool CreateRawKey(HKEY root, const std::u16string& parent, const std::u16string& name);
bool KeyExists(HKEY root, const std::u16string& path);
// Makes `path` a link (created if absent, no subkeys allowed) to target. Its
// link value has `valueType`; the platform follows the link whatever it is.
bool CreateLink(HKEY root, const std::u16string& path, HKEY targetRoot, const std::u16string& targetPath,
                DWORD valueType = REG_LINK);
// Makes the key stored at `path` (a link itself, not its target) refuse
// everyone the `rights`: opens asking for any of them, and, for DELETE, its
// delete.
bool DenyAccess(HKEY root, const std::u16string& path, REGSAM rights);
// Gives the key a value of that type (no data is kept).
bool SetValue(HKEY root, const std::u16string& path, const std::u16string& valueName, DWORD type);
// Removes a key and everything below it, as another process could. Links are
// removed themselves, not followed.
bool RemoveTree(HKEY root, const std::u16string& path);
// Every key below `path` (not `path` itself), as paths relative to `root`,
// parents before children, in enumeration order.
std::vector<std::u16string> ListTree(HKEY root, const std::u16string& path);

std::size_t OpenHandleCount();

void AddFault(const Fault& fault);
void ClearFaults();

// Run before the call is carried out (status not known yet) and after it.
void SetBeforeHook(CallHook hook);
void SetAfterHook(CallHook hook);

const std::vector<Call>& Trace();
void ClearTrace();
// Off after Reset, so that long runs keep memory flat: a test that reads the
// trace turns it on. Calls are numbered and hooked either way.
void SetTracing(bool on);
std::uint64_t CallCount();

// While capturing, wprintf writes into a buffer instead of standard output.
void StartCapture();
std::u16string TakeCapture();
void StopCapture();

}  // namespace standin
