// Measures the platform's RtlNtStatusToDosError and prints what the
// stand-in's table (platform/standin/ntstatus_map.inc) must hold: every
// status of every severity, with a facility from 0 to 0xFF and any code,
// that maps to a code other than 317 ("no message") and that the stand-in's
// rules (platform/standin/status_map.cpp) do not already give. Each of those
// rules is checked over the same statuses, and a status that breaks one is
// printed too, so that the comparison with the table fails.
//
// It is built for Windows and run under Wine, and the Wine suite compares
// its output with the table, comments left out (wine_ntstatus_map). To make
// the table again from the top of the tree, keeping its two comment lines:
//
//   cmake --preset windows && cmake --build --preset windows --target measure_ntstatus_map
//   { head -n 2 platform/standin/ntstatus_map.inc; WINEPREFIX=<a prefix of your own> WINEDEBUG=-all wine
//     build/windows/measure/measure_ntstatus_map.exe | tr -d '\r'; } > ntstatus_map.inc.new &&
//   mv ntstatus_map.inc.new platform/standin/ntstatus_map.inc
#include <windows.h>
#include <winternl.h>

#include <cstdio>
#include <initializer_list>

namespace {

constexpr ULONG kNoMessage = 317;
constexpr ULONG kCustomer = 0x20000000;

// The stand-in's rules, in the order it applies them: a status with the
// customer bit passes through; 0xDxxxxxxx is read as 0xCxxxxxxx; the
// facilities that carry a Win32 code (0x8007, 0xC007, 0xC001) give it.
bool ByRule(ULONG status, ULONG* mapped) {
  if ((status & kCustomer) != 0) {
    *mapped = status;
    return true;
  }
  const ULONG facility = status & 0xFFFF0000U;
  if (facility == 0x80070000U || facility == 0xC0070000U || facility == 0xC0010000U) {
    *mapped = status & 0xFFFFU;
    return true;
  }
  return false;
}

ULONG Mapped(ULONG status) { return RtlNtStatusToDosError(static_cast<NTSTATUS>(status)); }

}  // namespace

int main() {
  for (ULONG severity = 0; severity < 4; ++severity) {
    for (ULONG facility = 0; facility < 0x100; ++facility) {
      for (ULONG code = 0; code < 0x10000; ++code) {
        const ULONG status = (severity << 30) | (facility << 16) | code;
        const ULONG mapped = Mapped(status);
        ULONG rule = 0;
        if (ByRule(status, &rule)) {
          if (rule != mapped) {
            std::printf("rule broken: 0x%08lX gives %lu\n", status, mapped);
          }
        } else if (mapped != kNoMessage) {
          std::printf("{0x%08lXU, %lu},\n", status, mapped);
        }
        // With the reserved bit, a 0xC status reads as itself.
        if (severity == 3 && Mapped(status | 0x10000000U) != mapped) {
          std::printf("rule broken: 0x%08lX gives %lu\n", status | 0x10000000U, Mapped(status | 0x10000000U));
        }
      }
    }
  }
  // The customer bit with each severity, and the reserved bit without the
  // 0xC severity.
  for (const ULONG status : {0x20000000UL, 0x6000ABCDUL, 0xA0001234UL, 0xE0000001UL, 0xFFFFFFF9UL}) {
    if (Mapped(status) != status) {
      std::printf("rule broken: 0x%08lX gives %lu\n", status, Mapped(status));
    }
  }
  for (const ULONG status : {0x10000000UL, 0x50000000UL, 0x90000005UL}) {
    if (Mapped(status) != kNoMessage) {
      std::printf("rule broken: 0x%08lX gives %lu\n", status, Mapped(status));
    }
  }
  return 0;
}
