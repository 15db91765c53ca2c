// The one case that needs a buffer of the largest capacity: a source longer
// than the copy limit into a 2147483647-character buffer must be reported as
// cut, not as copied whole. The limit's branches are tested with small
// numbers in string_copy_test.cpp; this is StringCchCopyW's own case, end
// to end, with its own limit. Needs about 8 GiB of memory for half a
// minute, so it is its own test program, and it skips itself where that
// much memory is not available rather than be killed half way.
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>

#include "text/string_copy.h"

namespace {

constexpr std::size_t kSource = STRSAFE_MAX_CCH + 1;  // characters before its terminator
constexpr std::uint64_t kTouched = (kSource + 1 + STRSAFE_MAX_CCH) * sizeof(WCHAR);
// Room for the program and the page tables beside the two buffers.
constexpr std::uint64_t kNeeded = kTouched + (std::uint64_t{512} << 20);

// The first number in a file, or nothing (absent, or "max").
bool ReadNumber(const std::string& path, std::uint64_t& value) {
  std::ifstream in(path);
  return static_cast<bool>(in >> value);
}

// Room left below a memory cgroup's limit, where its folder states both.
bool RoomInGroup(const std::string& folder, const char* limit_file, const char* used_file, std::uint64_t& room) {
  std::uint64_t limit = 0;
  std::uint64_t used = 0;
  if (!ReadNumber(folder + "/" + limit_file, limit) || !ReadNumber(folder + "/" + used_file, used)) {
    return false;
  }
  room = limit > used ? limit - used : 0;
  return true;
}

// Bytes this process can still fill: the system's MemAvailable, or less
// where the process's memory cgroup (v2 or v1) has less room left.
std::uint64_t AvailableBytes() {
  std::uint64_t available = 0;
  std::ifstream meminfo("/proc/meminfo");
  std::string field;
  std::uint64_t kib = 0;
  while (meminfo >> field >> kib) {
    if (field == "MemAvailable:") {
      available = kib * 1024;
    }
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  // Lines of /proc/self/cgroup: "0::/path" (v2), "N:memory:/path" (v1).
  std::ifstream cgroups("/proc/self/cgroup");
  std::string line;
  while (std::getline(cgroups, line)) {
    const std::size_t first = line.find(':');
    const std::size_t last = line.rfind(':');
    const std::string controllers = line.substr(first + 1, last - first - 1);
    const std::string group = line.substr(last + 1);
    std::uint64_t room = 0;
    if ((controllers.empty() && RoomInGroup("/sys/fs/cgroup" + group, "memory.max", "memory.current", room)) ||
        (controllers == "memory" &&
         RoomInGroup("/sys/fs/cgroup/memory" + group, "memory.limit_in_bytes", "memory.usage_in_bytes", room))) {
      available = std::min(available, room);
    }
  }
  return available;
}

WCHAR* Map(std::size_t count) {
  void* p =
      mmap(nullptr, count * sizeof(WCHAR), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return p == MAP_FAILED ? nullptr : static_cast<WCHAR*>(p);
}

TEST(StringCchCopyW, SourceLongerThanTheLimitIntoTheLargestBufferIsReportedCut) {
  const std::uint64_t available = AvailableBytes();
  if (available < kNeeded) {
    GTEST_SKIP() << "needs " << (kNeeded >> 20) << " MiB of memory, " << (available >> 20) << " MiB available";
  }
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
