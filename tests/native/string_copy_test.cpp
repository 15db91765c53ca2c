// The bounded wide-string copy: whole copies, cut copies, refused capacities,
// and its copy limit, reached with small numbers through the limited copy.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>

#include "text/string_copy.h"
#include "text/string_copy_limit.h"

namespace {

constexpr WCHAR kFill = u'#';
constexpr std::size_t kBuffer = 16;

// A copy writes its result and a terminator, and not one character more: the
// rest of the buffer, and so everything past the capacity, keeps its fill.
void ExpectWritten(const std::array<WCHAR, kBuffer>& dest, const std::u16string& result, std::size_t cchDest) {
  ASSERT_LT(result.size(), cchDest);
  EXPECT_EQ(std::u16string(dest.data(), result.size()), result);
  EXPECT_EQ(dest[result.size()], 0) << "no terminator right after the result";
  for (std::size_t i = result.size() + 1; i < kBuffer; ++i) {
    EXPECT_EQ(dest[i], kFill) << "written at " << i << ", past the terminator at " << result.size();
  }
}

// One copy into a buffer of kBuffer characters filled with kFill: by
// StringCchCopyW, or by the limited copy where the case gives a limit.
struct CopyCase {
  const char* name;
  std::u16string source;
  std::size_t cchDest;
  std::optional<std::size_t> cchLimit;
  HRESULT expected;
  std::u16string result;
};

// StringCchCopyW's own limit, which no small case reaches.
constexpr std::optional<std::size_t> kNoLimit = std::nullopt;

HRESULT Copy(std::array<WCHAR, kBuffer>& dest, std::size_t cchDest, const std::u16string& source,
             std::optional<std::size_t> cchLimit) {
  return cchLimit ? StringCchCopyLimitedW(dest.data(), cchDest, source.c_str(), *cchLimit)
                  : StringCchCopyW(dest.data(), cchDest, source.c_str());
}

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

std::string CopyCaseName(const ::testing::TestParamInfo<CopyCase>& param) { return param.param.name; }

class StringCopyCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StringCopyCases, CopiesWithinTheCapacityAndTheLimitAndNeverPastThem) {
  const CopyCase& c = GetParam();
  std::array<WCHAR, kBuffer> dest{};
  dest.fill(kFill);
  EXPECT_EQ(Copy(dest, c.cchDest, c.source, c.cchLimit), c.expected);
  ExpectWritten(dest, c.result, c.cchDest);
}

constexpr HRESULT kCut = STRSAFE_E_INSUFFICIENT_BUFFER;

INSTANTIATE_TEST_SUITE_P(
    StringCchCopyW, StringCopyCases,
    ::testing::Values(CopyCase{"EmptySource", u"", 8, kNoLimit, S_OK, u""},
                      CopyCase{"ShortSource", u"abc", 8, kNoLimit, S_OK, u"abc"},
                      CopyCase{"ExactlyOneLessThanCapacity", u"abcdefg", 8, kNoLimit, S_OK, u"abcdefg"},
                      CopyCase{"ExactlyTheCapacity", u"abcdefgh", 8, kNoLimit, kCut, u"abcdefg"},
                      CopyCase{"LongerThanCapacity", u"abcdefghijkl", 8, kNoLimit, kCut, u"abcdefg"},
                      CopyCase{"CapacityOneEmptySource", u"", 1, kNoLimit, S_OK, u""},
                      CopyCase{"CapacityOneAnySource", u"x", 1, kNoLimit, kCut, u""},
                      CopyCase{"NonBmpKeptWhole", u"\U0001F600", 3, kNoLimit, S_OK, u"\U0001F600"}),
    CopyCaseName);

// The limit is STRSAFE_MAX_CCH - 1 in StringCchCopyW, where only a buffer of
// the largest capacity lets it run out before the room does
// (string_copy_full_buffer_test); here it is small, before, with and after
// the room.
INSTANTIATE_TEST_SUITE_P(StringCchCopyLimitedW, StringCopyCases,
                         ::testing::Values(
                             // The limit runs out with room to spare: a longer source is cut there.
                             CopyCase{"LimitBeforeRoomCutsALongerSource", u"abcdef", 8, 3, kCut, u"abc"},
                             CopyCase{"LimitBeforeRoomSourceEndsAtTheLimit", u"abc", 8, 3, S_OK, u"abc"},
                             CopyCase{"LimitBeforeRoomShorterSource", u"ab", 8, 3, S_OK, u"ab"},
                             // StringCchCopyW's own case in small: the limit one below the room.
                             CopyCase{"LimitOneBelowRoomCutsALongerSource", u"abcd", 4, 3, kCut, u"abc"},
                             CopyCase{"LimitOneBelowRoomSourceFillsTheBuffer", u"abc", 4, 3, S_OK, u"abc"},
                             // Limit and room run out on the same character: the room decides.
                             CopyCase{"LimitAndRoomTogetherSourceOfThatLength", u"abcd", 4, 4, kCut, u"abc"},
                             CopyCase{"LimitAndRoomTogetherLongerSource", u"abcdefgh", 4, 4, kCut, u"abc"},
                             // The room runs out first: the limit plays no part.
                             CopyCase{"LimitAfterRoomLongerSource", u"abcdefgh", 4, 6, kCut, u"abc"},
                             CopyCase{"LimitAfterRoomSourceFits", u"abc", 4, 6, S_OK, u"abc"},
                             // Nothing to copy, or nothing allowed.
                             CopyCase{"EmptySource", u"", 4, 3, S_OK, u""},
                             CopyCase{"EmptySourceLimitZero", u"", 4, 0, S_OK, u""},
                             CopyCase{"LimitZeroCutsAnySource", u"a", 4, 0, kCut, u""},
                             CopyCase{"LimitZeroCapacityOne", u"a", 1, 0, kCut, u""}),
                         CopyCaseName);

// Both copies refuse the same capacities, before they write anything.
TEST(StringCopy, RefusedCapacityLeavesTheDestinationUntouched) {
  struct Case {
    const char* copy;
    std::size_t cchDest;
    std::optional<std::size_t> cchLimit;
  };
  const Case cases[] = {
      {"StringCchCopyW", 0, kNoLimit},
      {"StringCchCopyW", STRSAFE_MAX_CCH + 1, kNoLimit},
      {"StringCchCopyW", 0xFFFFFFFF, kNoLimit},
      {"StringCchCopyLimitedW", 0, 3},
      {"StringCchCopyLimitedW", STRSAFE_MAX_CCH + 1, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.copy) + ", capacity " + std::to_string(c.cchDest));
    std::array<WCHAR, kBuffer> dest{};
    dest.fill(kFill);
    EXPECT_EQ(Copy(dest, c.cchDest, u"abc", c.cchLimit), E_INVALIDARG);
    for (const WCHAR ch : dest) {
      EXPECT_EQ(ch, kFill);
    }
  }
}

TEST(StringCchCopyW, LargestCapacityIsAccepted) {
  // The capacity is checked before anything is read or written, so a small
  // buffer and a short source show that 2147483647 passes the check.
  std::array<WCHAR, kBuffer> dest{};
  dest.fill(kFill);
  EXPECT_EQ(StringCchCopyW(dest.data(), STRSAFE_MAX_CCH, u"abc"), S_OK);
  EXPECT_EQ(std::u16string(dest.data()), u"abc");
}

}  // namespace
