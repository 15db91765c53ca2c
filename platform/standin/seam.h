// The stand-in's seam to its test-only part: how the registry calls and the
// console reach it. The stand-in describes each call and hands it, with the
// call's own work, to the seam's gate, which may answer the call instead of
// letting it run. wprintf writes into the seam's console, where one is set,
// instead of to standard output. Programs leave both slots empty.
// Otherwise the test-only part reaches the stand-in only through its state
// (state.h): the tree builder works on the keys themselves, and the faults
// compare paths as the stand-in does.
#pragma once

#include <string>

#include "platform/standin/api.h"
#include "platform/vocabulary.h"

namespace standin {

// The calls the stand-in describes, in the words the suites of both builds
// share (platform/vocabulary.h).
using regdel::Op;

// One registry call as the stand-in describes it. `path` is the key it
// names, relative to `root`: the path passed for an open, the opened key's
// path for calls on a handle (the delete included).
struct CallDescription {
  Op op = Op::OpenKey;
  HKEY root = nullptr;
  std::u16string path;
  DWORD options = 0;
  REGSAM access = 0;  // asked for by an open, held by the handle otherwise
  DWORD index = 0;
  std::u16string name;  // the value queried, or the subkey an enumeration listed (filled in by the call's work)
};

// A call's own work, passed to the gate by reference: no copy, no allocation.
// It returns the call's status: an NTSTATUS for DeleteKey, a registry status
// otherwise.
class CallBody {
 public:
  template <typename Body>
  explicit CallBody(const Body& body)
      : body_(&body),
        run_([](const void* b, CallDescription& c) -> LONG { return (*static_cast<const Body*>(b))(c); }) {}

  LONG operator()(CallDescription& call) const { return run_(body_, call); }

 private:
  const void* body_;
  LONG (*run_)(const void*, CallDescription&);
};

// Carries out a call through `body`, or answers it with a status of its own.
using Gate = LONG (*)(CallDescription& call, const CallBody& body);

// The seam's two slots.
struct Seam {
  Gate gate = nullptr;                // empty: every call just runs, undescribed
  std::u16string* console = nullptr;  // empty: wprintf writes to standard output
};

Seam& TheSeam();

}  // namespace standin
