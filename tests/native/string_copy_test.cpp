// The bounded wide-string copy: whole copies, cut copies, refused capacities,
// and its copy limit, reached with small numbers through the limited copy.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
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

struct CopyCase {
  const char* name;
  std::u16string source;
  std::size_t cchDest;
  HRESULT expected;
  std::u16string result;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class StringCopyCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(StringCopyCases, CopiesWithinTheCapacityAndNeverPastIt) {
  const CopyCase& c = GetParam();
  std::array<WCHAR, kBuffer> dest{};
  dest.fill(kFill);
  EXPECT_EQ(StringCchCopyW(dest.data(), c.cchDest, c.source.c_str()), c.expected);
  ExpectWritten(dest, c.result, c.cchDest);
}

INSTANTIATE_TEST_SUITE_P(
    StringCchCopyW, StringCopyCases,
    ::testing::Values(CopyCase{"EmptySource", u"", 8, S_OK, u""}, CopyCase{"ShortSource", u"abc", 8, S_OK, u"abc"},
                      CopyCase{"ExactlyOneLessThanCapacity", u"abcdefg", 8, S_OK, u"abcdefg"},
                      CopyCase{"ExactlyTheCapacity", u"abcdefgh", 8, STRSAFE_E_INSUFFICIENT_BUFFER, u"abcdefg"},
                      CopyCase{"LongerThanCapacity", u"abcdefghijkl", 8, STRSAFE_E_INSUFFICIENT_BUFFER, u"abcdefg"},
                      CopyCase{"CapacityOneEmptySource", u"", 1, S_OK, u""},
                      CopyCase{"CapacityOneAnySource", u"x", 1, STRSAFE_E_INSUFFICIENT_BUFFER, u""},
                      CopyCase{"NonBmpKeptWhole", u"\U0001F600", 3, S_OK, u"\U0001F600"}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return std::string(param.param.name); });

// The limit is STRSAFE_MAX_CCH - 1 in StringCchCopyW, where only a buffer of
// the largest capacity lets it run out before the room does
// (string_copy_full_buffer_test); here it is small, before, with and after
// the room.
struct LimitCase {
  const char* name;
  std::u16string source;
  std::size_t cchDest;
  std::size_t cchLimit;
  HRESULT expected;
  std::u16string result;
};

void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class StringCopyLimitCases : public ::testing::TestWithParam<LimitCase> {};

TEST_P(StringCopyLimitCases, TakesAtMostTheLimitAndReportsACut) {
  const LimitCase& c = GetParam();
  std::array<WCHAR, kBuffer> dest{};
  dest.fill(kFill);
  EXPECT_EQ(StringCchCopyLimitedW(dest.data(), c.cchDest, c.source.c_str(), c.cchLimit), c.expected);
  ExpectWritten(dest, c.result, c.cchDest);
}

constexpr HRESULT kCut = STRSAFE_E_INSUFFICIENT_BUFFER;

INSTANTIATE_TEST_SUITE_P(StringCchCopyLimitedW, StringCopyLimitCases,
                         ::testing::Values(
                             // The limit runs out with room to spare: a longer source is cut there.
                             LimitCase{"LimitBeforeRoomCutsALongerSource", u"abcdef", 8, 3, kCut, u"abc"},
                             LimitCase{"LimitBeforeRoomSourceEndsAtTheLimit", u"abc", 8, 3, S_OK, u"abc"},
                             LimitCase{"LimitBeforeRoomShorterSource", u"ab", 8, 3, S_OK, u"ab"},
                             // StringCchCopyW's own case in small: the limit one below the room.
                             LimitCase{"LimitOneBelowRoomCutsALongerSource", u"abcd", 4, 3, kCut, u"abc"},
                             LimitCase{"LimitOneBelowRoomSourceFillsTheBuffer", u"abc", 4, 3, S_OK, u"abc"},
                             // Limit and room run out on the same character: the room decides.
                             LimitCase{"LimitAndRoomTogetherSourceOfThatLength", u"abcd", 4, 4, kCut, u"abc"},
                             LimitCase{"LimitAndRoomTogetherLongerSource", u"abcdefgh", 4, 4, kCut, u"abc"},
                             // The room runs out first: the limit plays no part.
                             LimitCase{"LimitAfterRoomLongerSource", u"abcdefgh", 4, 6, kCut, u"abc"},
                             LimitCase{"LimitAfterRoomSourceFits", u"abc", 4, 6, S_OK, u"abc"},
                             // Nothing to copy, or nothing allowed.
                             LimitCase{"EmptySource", u"", 4, 3, S_OK, u""},
                             LimitCase{"EmptySourceLimitZero", u"", 4, 0, S_OK, u""},
                             LimitCase{"LimitZeroCutsAnySource", u"a", 4, 0, kCut, u""},
                             LimitCase{"LimitZeroCapacityOne", u"a", 1, 0, kCut, u""}),
                         [](const ::testing::TestParamInfo<LimitCase>& param) {
                           return std::string(param.param.name);
                         });

TEST(StringCchCopyLimitedW, RefusesTheCapacitiesThatStringCchCopyWRefuses) {
  for (const std::size_t cchDest : {std::size_t{0}, STRSAFE_MAX_CCH + 1}) {
    std::array<WCHAR, kBuffer> dest{};
    dest.fill(kFill);
    EXPECT_EQ(StringCchCopyLimitedW(dest.data(), cchDest, u"abc", 3), E_INVALIDARG) << cchDest;
    for (const WCHAR c : dest) {
      EXPECT_EQ(c, kFill);
    }
  }
}

TEST(StringCchCopyW, RefusedCapacityLeavesTheDestinationUntouched) {
  for (const std::size_t cchDest : {std::size_t{0}, STRSAFE_MAX_CCH + 1, std::size_t{0xFFFFFFFF}}) {
    std::array<WCHAR, kBuffer> dest{};
    dest.fill(kFill);
    EXPECT_EQ(StringCchCopyW(dest.data(), cchDest, u"abc"), E_INVALIDARG) << cchDest;
    for (const WCHAR c : dest) {
      EXPECT_EQ(c, kFill);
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
