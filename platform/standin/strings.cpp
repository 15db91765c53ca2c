// The stand-in's lstrlenW.
#include "platform/standin/api.h"

// Counts units before the terminating zero; a null pointer gives 0.
int lstrlenW(LPCWSTR lpString) {
  int length = 0;
  if (lpString != nullptr) {
    while (lpString[length] != u'\0') {
      ++length;
    }
  }
  return length;
}
