// The bounded wide-string copy: whole copies, cut copies, refused capacities.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>

#include "text/string_copy.h"

namespace {

constexpr WCHAR kFill = u'#';
constexpr std::size_t kBuffer = 16;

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
  EXPECT_EQ(std::u16string(dest.data()), c.result);
  for (std::size_t i = c.cchDest; i < kBuffer; ++i) {
    EXPECT_EQ(dest[i], kFill) << "written at " << i << ", past a capacity of " << c.cchDest;
  }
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

TEST(StringCchCopyW, ResultCodesHaveThePlatformsValues) {
  EXPECT_EQ(STRSAFE_MAX_CCH, 2147483647U);
  EXPECT_EQ(static_cast<std::uint32_t>(STRSAFE_E_INSUFFICIENT_BUFFER), 0x8007007AU);
  EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057U);
  EXPECT_EQ(S_OK, 0);
}

}  // namespace
