// The one case that needs a buffer of the largest capacity: a source longer
// than the copy limit into a 2147483647-character buffer must be reported as
// cut, not as copied whole. The limit's branches are tested with small
// numbers in string_copy_test.cpp; this is StringCchCopyW's own case, end
// to end, with its own limit. Needs about 8 GiB of memory for half a
// minute, so it is its own test program.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <cstddef>

#include "text/string_copy.h"

namespace {

WCHAR* Map(std::size_t count) {
  void* p =
      mmap(nullptr, count * sizeof(WCHAR), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<WCHAR*>(p);
}

TEST(StringCchCopyW, SourceLongerThanTheLimitIntoTheLargestBufferIsReportedCut) {
  constexpr std::size_t kSource = STRSAFE_MAX_CCH + 1;  // characters before its terminator
  WCHAR* src = Map(kSource + 1);
  WCHAR* dest = Map(STRSAFE_MAX_CCH);
  if (src == nullptr || dest == nullptr) {
    GTEST_SKIP() << "not enough address space";
  }
  for (std::size_t i = 0; i < kSource; ++i) {
    src[i] = u'x';
  }
  src[kSource] = 0;
  EXPECT_EQ(StringCchCopyW(dest, STRSAFE_MAX_CCH, src), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_EQ(dest[STRSAFE_MAX_CCH - 2], u'x');
  EXPECT_EQ(dest[STRSAFE_MAX_CCH - 1], 0);
  munmap(src, (kSource + 1) * sizeof(WCHAR));
  munmap(dest, STRSAFE_MAX_CCH * sizeof(WCHAR));
}

}  // namespace
