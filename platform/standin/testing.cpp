// Reset of the stand-in's test-only part as a whole.
#include "platform/standin/testing.h"

namespace standin {

void Reset() {
  ResetTree();
  ResetCalls();
}

}  // namespace standin
