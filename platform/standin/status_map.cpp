// The stand-in's answer to RtlNtStatusToDosError: the mapping from an
// NTSTATUS to a registry status, as Wine maps it.
#include <algorithm>
#include <iterator>

#include "platform/standin/api.h"

namespace {

constexpr ULONG kCustomerBit = 0x20000000;

struct StatusMapping {
  ULONG status;
  ULONG code;
};
// The measured table, sorted by status.
constexpr StatusMapping kStatusMap[] = {
#include "platform/standin/ntstatus_map.inc"
};

}  // namespace

// Maps a status as Wine does (measured by measure/measure_ntstatus_map.cpp).
// A status with the customer bit set passes through unchanged, and one of
// the form 0xDxxxxxxx is read as 0xCxxxxxxx. A status of a facility that
// carries a Win32 code gives that code. Any other status is looked up in
// the measured table, and one that the table lacks maps to
// ERROR_MR_MID_NOT_FOUND ("no message").
ULONG RtlNtStatusToDosError(NTSTATUS Status) {
  auto status = static_cast<ULONG>(Status);
  if ((status & kCustomerBit) != 0) {
    return status;
  }
  if ((status & 0xF0000000U) == 0xD0000000U) {
    status &= ~0x10000000U;
  }
  const ULONG facility = status & 0xFFFF0000U;
  if (facility == 0x80070000U || facility == 0xC0070000U || facility == 0xC0010000U) {
    return status & 0xFFFFU;
  }
  const auto* found =
      std::lower_bound(std::begin(kStatusMap), std::end(kStatusMap), status,
                       [](const StatusMapping& mapping, ULONG wanted) { return mapping.status < wanted; });
  return found != std::end(kStatusMap) && found->status == status ? found->code : ERROR_MR_MID_NOT_FOUND;
}
