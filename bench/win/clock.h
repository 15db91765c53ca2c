// The Wine benchmark's programs' clock: seconds from the performance
// counter, the finest the platform offers.
#pragma once

#include <windows.h>

inline double Now() {
  LARGE_INTEGER counter;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}
