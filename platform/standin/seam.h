// The stand-in's one seam to its test-only part: a description of each
// registry call, and two hooks that programs leave empty. `gate` sees every
// registry call and may answer it instead of letting it run; `console` takes
// what wprintf would write to standard output. Nothing else reaches tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/standin/api.h"

namespace standin {

enum class Op { OpenKey, DeleteKey, EnumKey, QueryValue, CloseKey };

// One registry call. `path` is the key it names, relative to `root`: the path
// passed for an open, the opened key's path for calls on a handle (the delete
// included). `status` is what the call returned: an NTSTATUS for DeleteKey,
// a registry status otherwise.
struct Call {
  std::uint64_t number = 0;  // set by the test-only part: 1 for the first call since Reset
  Op op = Op::OpenKey;
  HKEY root = nullptr;
  std::u16string path;
  DWORD options = 0;
  REGSAM access = 0;  // asked for by an open, held by the handle otherwise
  DWORD index = 0;
  std::u16string name;  // the value queried, or the subkey an enumeration listed
  LONG status = ERROR_SUCCESS;
  bool injected = false;  // the status came from a fault, not from the call's own work
};

// A call's own work, passed to the gate by reference: no copy, no allocation.
class CallBody {
 public:
  template <typename Body>
  explicit CallBody(const Body& body)
      : body_(&body), run_([](const void* b, Call& c) -> LONG { return (*static_cast<const Body*>(b))(c); }) {}

  LONG operator()(Call& call) const { return run_(body_, call); }

 private:
  const void* body_;
  LONG (*run_)(const void*, Call&);
};

// Carries out a call through `body`, or answers it with a status of its own.
using Gate = LONG (*)(Call& call, const CallBody& body);

struct Seam {
  Gate gate = nullptr;                // null: every call just runs, undescribed
  std::u16string* console = nullptr;  // null: wprintf writes to standard output
};

Seam& TheSeam();

}  // namespace standin
