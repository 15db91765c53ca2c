// The platform's mapping of an NTSTATUS to a registry error code, which the
// walk applies to the statuses of its deletes. The same rows run on the
// stand-in and on Wine, so the stand-in must map each status as Wine does.
#include <gtest/gtest.h>

#include <ios>

#include "platform/platform.h"

namespace {

// RtlNtStatusToDosError, for every status the stand-in returns or a test
// injects, and a sample of others.
TEST(StatusMapping, AsWineMapsThem) {
  const struct {
    ULONG status;
    ULONG mapped;
  } rows[] = {
      {0x00000000, 0},          {0xC0000001, 31},  {0xC0000008, 6},          {0xC0000022, 5},
      {0xC000000D, 87},         {0xC0000034, 2},   {0xC000017C, 1018},       {0xC0000121, 5},
      {0xC0000017, 8},          {0xC000003A, 3},   {0x80000005, 234},        {0x8000001A, 259},
      {0xC0000023, 122},        {0xC0000033, 123}, {0xC000009A, 1450},       {0xC0000002, 1},
      {0x00000103, 997},        {0xC0000024, 6},   {0x80000001, 0x80000001}, {0xFFFFFFF9, 0xFFFFFFF9},
      {0x20000000, 0x20000000}, {0x12345678, 317}, {0xDEADBEEF, 317},        {0x10000000, 317},
      {0xD0000022, 5},          {0x80070005, 5},   {0xC0070057, 87},         {0xC0010002, 2},
      {0x00070005, 317},        {0x90000005, 317},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(RtlNtStatusToDosError(static_cast<NTSTATUS>(row.status)), row.mapped) << std::hex << row.status;
  }
}

}  // namespace
