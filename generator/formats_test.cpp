/*
 * Checks the writing side of the field formats, and the reading of free text as a number, against
 * tables of inputs and exact outputs. The tests that write into columns put a '|' on both sides of
 * the field, so a byte written outside the given width fails the same comparison as a wrong digit.
 * The numeric tables sit on the edges where the code changes its path: the last value that fits
 * and the first that does not, the position a sign takes, and magnitudes around and beyond 64
 * bits. The tests share no state, only the small helpers that build numbers and name problems.
 */
#include "generator/formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace generator {
namespace {

using legacy::Date;
using legacy::WholeNumber;

// Builds the sign and magnitude from an ordinary literal. The value is negated as a long long, so
// the smallest long long must not be passed.
WholeNumber whole(long long v) {
  WholeNumber w;
  w.negative = v < 0;
  w.magnitude = static_cast<unsigned long long>(v < 0 ? -v : v);
  return w;
}

// Forms 10^n by repeated multiplication, for magnitudes too large for an integer literal. n may go
// up to 38, the last power of ten that 128 bits hold. 10^n is the first value too large for n
// digits, and 10^n - 1 the last that fits.
WholeNumber pow10Number(int n) {
  WholeNumber w;
  w.magnitude = 1;
  for (int i = 0; i < n; ++i) w.magnitude *= 10;
  return w;
}

// Gives failures a readable name in place of a bare enum value; "?" is reached only by a value
// outside the enumerators.
const char* problemName(FormatProblem p) {
  switch (p) {
    case FormatProblem::None: return "None";
    case FormatProblem::Negative: return "Negative";
    case FormatProblem::Overflow: return "Overflow";
  }
  return "?";
}

// One row for both numeric pictures. `picture` is only a label for failure messages; the formatter
// is driven by `value` and `width`.
struct PictureCase {
  const char* picture;
  WholeNumber value;
  int width;
  std::string expected;
  FormatProblem problem;
};

TEST(FormatZeroPadded, Table) {
  // Non-negative values that fit in 1 to 19 positions take the inline path of formatZeroPadded;
  // negatives, overflows and wider pictures go on to formatZeroPaddedAny. There 10^24 in 25
  // positions has its last five digits divided out in 128 bits, which leaves 10^19 for the 64-bit
  // loop of digit pairs. A sign costs one position: -9999 fills five, while -10000 needs six and
  // gives '#'.
  const std::vector<PictureCase> cases = {
      {"@n05", whole(12), 5, "00012", FormatProblem::None},
      {"@n05", whole(5), 5, "00005", FormatProblem::None},
      {"@n05", whole(123), 5, "00123", FormatProblem::None},
      {"@n05", whole(0), 5, "00000", FormatProblem::None},
      {"@n05", whole(99999), 5, "99999", FormatProblem::None},
      {"@n05", whole(100000), 5, "#####", FormatProblem::Overflow},
      {"@n04", whole(2010), 4, "2010", FormatProblem::None},
      {"@n02", whole(11), 2, "11", FormatProblem::None},
      {"@n02", whole(1), 2, "01", FormatProblem::None},
      {"@n02", whole(1234), 2, "##", FormatProblem::Overflow},
      {"@n08", whole(1310100), 8, "01310100", FormatProblem::None},
      {"@n011", whole(123456), 11, "00000123456", FormatProblem::None},
      {"@n011", whole(29), 11, "00000000029", FormatProblem::None},
      {"@n011", whole(99999999999), 11, "99999999999", FormatProblem::None},
      {"@n011", whole(100000000000), 11, "###########", FormatProblem::Overflow},
      {"@n014", whole(11222333000100), 14, "11222333000100", FormatProblem::None},
      {"@n014", whole(11122233344), 14, "00011122233344", FormatProblem::None},
      {"@n014", pow10Number(14), 14, "##############", FormatProblem::Overflow},
      // A negative value is '-' and the magnitude in W-1 digits, '#' x W when it does not fit.
      {"@n05", whole(-7), 5, "-0007", FormatProblem::Negative},
      {"@n05", whole(-9999), 5, "-9999", FormatProblem::Negative},
      {"@n05", whole(-10000), 5, "#####", FormatProblem::Overflow},
      {"@n011", whole(-123456), 11, "-0000123456", FormatProblem::Negative},
      {"@n011", whole(-9999999999), 11, "-9999999999", FormatProblem::Negative},
      {"@n011", whole(-10000000000), 11, "###########", FormatProblem::Overflow},
      // A rounded-away negative (as -0.4) has no sign to show.
      {"@n05", WholeNumber{true, 0}, 5, "00000", FormatProblem::None},
      // Beyond 64 bits: the 128-bit magnitude still compares exactly.
      {"@n014", pow10Number(30), 14, "##############", FormatProblem::Overflow},
      // One position (the codes of one digit), and digits above and below 64 bits in one number.
      {"@n01", whole(2), 1, "2", FormatProblem::None},
      {"@n01", whole(10), 1, "#", FormatProblem::Overflow},
      {"25 positions", pow10Number(24), 25, "1" + std::string(24, '0'), FormatProblem::None},
      {"24 positions", WholeNumber{false, pow10Number(23).magnitude - 1}, 24, "0" + std::string(23, '9'),
       FormatProblem::None},
      // Around the widest picture a 64-bit value fills.
      {"19 positions", WholeNumber{false, pow10Number(19).magnitude - 1}, 19, std::string(19, '9'), FormatProblem::None},
      {"19 positions", pow10Number(19), 19, std::string(19, '#'), FormatProblem::Overflow},
      {"20 positions", pow10Number(19), 20, "1" + std::string(19, '0'), FormatProblem::None},
      {"38 positions", pow10Number(37), 38, "1" + std::string(37, '0'), FormatProblem::None},
  };
  for (const PictureCase& c : cases) {
    // Two extra characters hold the guards, and the formatter gets the address after the first
    // one.
    std::string out(static_cast<std::size_t>(c.width) + 2, '|');
    const FormatProblem p = formatZeroPadded(c.value, out.data() + 1, c.width);
    // The message shows only the low 64 bits of a magnitude, so for the largest rows go by the
    // picture and the expected text.
    EXPECT_EQ(out, "|" + c.expected + "|") << c.picture << " of " << (c.value.negative ? "-" : "")
                                           << static_cast<unsigned long long>(c.value.magnitude);
    // The std::string on one side makes this compare the characters of the names and not two
    // pointers.
    EXPECT_EQ(problemName(p), std::string(problemName(c.problem))) << c.picture << " -> " << c.expected;
  }
}

TEST(FormatSpacePadded, Table) {
  // A single digit in five positions gets four blanks, and 10^25, which has 26 digits, gets four
  // in 30 positions but overflows 25. Negative rows expect zeros after the sign because
  // formatSpacePadded hands them to the zero-padded writer. A negative zero has no sign to show
  // and so stays with the blanks.
  const std::vector<PictureCase> cases = {
      {"@n5", whole(7), 5, "    7", FormatProblem::None},
      {"@n5", whole(0), 5, "    0", FormatProblem::None},
      {"@n5", whole(12345), 5, "12345", FormatProblem::None},
      {"@n5", whole(123456), 5, "#####", FormatProblem::Overflow},
      {"@n5", whole(-7), 5, "-0007", FormatProblem::Negative},
      {"@n5", whole(-12), 5, "-0012", FormatProblem::Negative},
      {"@n5", whole(-1234), 5, "-1234", FormatProblem::Negative},
      {"@n5", whole(-12345), 5, "#####", FormatProblem::Overflow},
      {"@n5", WholeNumber{true, 0}, 5, "    0", FormatProblem::None},
      {"30 positions", pow10Number(25), 30, "    1" + std::string(25, '0'), FormatProblem::None},
      {"25 positions", pow10Number(25), 25, std::string(25, '#'), FormatProblem::Overflow},
  };
  for (const PictureCase& c : cases) {
    std::string out(static_cast<std::size_t>(c.width) + 2, '|');
    const FormatProblem p = formatSpacePadded(c.value, out.data() + 1, c.width);
    EXPECT_EQ(out, "|" + c.expected + "|") << c.picture << " of " << (c.value.negative ? "-" : "")
                                           << static_cast<unsigned long long>(c.value.magnitude);
    EXPECT_EQ(problemName(p), std::string(problemName(c.problem))) << c.picture << " -> " << c.expected;
  }
}

TEST(FormatDate, Table) {
  struct Case {
    Date date;
    std::string expected;
  };
  // The year is written as two pairs, so 203 becomes 2 and 3 and then "0203": a short year keeps
  // its four positions.
  const std::vector<Case> cases = {
      {Date{2009, 3, 5}, "05/03/2009"},
      {Date{1998, 3, 1}, "01/03/1998"},
      {Date{2010, 12, 31}, "31/12/2010"},
      {Date{203, 1, 2}, "02/01/0203"},
      {Date{}, "          "},  // no date: 10 spaces
  };
  for (const Case& c : cases) {
    std::string out(kDateWidth + 2, '|');
    formatDate(c.date, out.data() + 1);
    EXPECT_EQ(out, "|" + c.expected + "|") << c.date.year << "-" << c.date.month << "-" << c.date.day;
  }
}

TEST(CopyInto, Table) {
  struct Case {
    std::string text;
    int width;
    std::string expected;
  };
  // Width counts bytes, not characters: the two bytes of "\xC3\xA7" leave one blank in three
  // columns. The text with a NUL is built with an explicit length, because a plain literal would
  // end at the NUL and lose the 'b'.
  const std::vector<Case> cases = {
      {"abc", 5, "abc  "},
      {"  a", 5, "  a  "},        // leading spaces stay
      {"MiXeD", 5, "MiXeD"},      // nothing changes case
      {"abcdefgh", 5, "abcde"},   // a longer text keeps its first W
      {"", 3, "   "},
      {std::string("a\0b", 3), 4, std::string("a\0b ", 4)},  // bytes as they are
      {"\xC3\xA7", 3, "\xC3\xA7 "},
  };
  for (const Case& c : cases) {
    std::string out(static_cast<std::size_t>(c.width) + 2, '|');
    copyInto(c.text, out.data() + 1, c.width);
    EXPECT_EQ(out, "|" + c.expected + "|") << "copy of '" << c.text << "' into " << c.width;
  }
}

TEST(TextAsNumber, Table) {
  struct Case {
    std::string text;
    unsigned long long value;
    bool odd;
    bool tooLong;
  };
  // Separators are dropped, not interpreted: "1,5" gives 15 and "234-5678" gives 2345678. `odd`
  // marks other characters without stopping the read, so "A19" still gives 19. In "1\0002" the
  // octal escape takes three digits at most, which makes the text '1', NUL, '2'.
  const std::vector<Case> cases = {
      {"   12", 12, false, false},
      {"12   ", 12, false, false},
      {"  012", 12, false, false},
      {"     ", 0, false, false},  // blanks only read as 0
      {"", 0, false, false},
      {"01310100", 1310100, false, false},
      {"234-5678", 2345678, false, false},
      {"(41)", 41, false, false},
      {"11.222.333/0001-00", 11222333000100ULL, false, false},
      {"1,5", 15, false, false},
      {"0xx1", 1, true, false},
      {"A19", 19, true, false},
      {"abc", 0, true, false},
      {"+5", 5, true, false},
      {std::string("1\0002", 3), 12, false, false},  // NUL counts as a blank
      {"11222333000100", 11222333000100ULL, false, false},
      {"999999999999999999", 999999999999999999ULL, false, false},  // 18 digits, exact
      {"0000000000000000000000001", 1, false, false},               // leading zeros are no digits of the value
  };
  for (const Case& c : cases) {
    const TextNumber n = textAsNumber(c.text);
    EXPECT_EQ(static_cast<unsigned long long>(n.value.magnitude), c.value) << "'" << c.text << "'";
    // A '-' is skipped like the other separators, so it never makes the number negative.
    EXPECT_FALSE(n.value.negative) << "'" << c.text << "'";
    EXPECT_EQ(n.odd, c.odd) << "odd for '" << c.text << "'";
    EXPECT_EQ(n.tooLong, c.tooLong) << "tooLong for '" << c.text << "'";
  }
}

TEST(TextAsNumber, MoreThanEighteenDigitsIsTooLongAndOverflowsEveryPicture) {
  // These 19 digits are still held exactly. The '#' below come from the magnitude, which is at
  // least 10^14; formatZeroPadded does not see the tooLong flag.
  const TextNumber n = textAsNumber("1234567890123456789");
  EXPECT_TRUE(n.tooLong);
  std::string out(14, ' ');
  EXPECT_EQ(formatZeroPadded(n.value, out.data(), 14), FormatProblem::Overflow);
  EXPECT_EQ(out, std::string(14, '#'));
  // Far more digits than 128 bits hold: still too long, never wrapped round to a small value.
  const TextNumber huge = textAsNumber(std::string(60, '9'));
  // Only the first 38 nines enter the magnitude, which therefore stays at 10^38 - 1 and within 128
  // bits, while the digit count goes on to 60 and sets the flag.
  EXPECT_TRUE(huge.tooLong);
  EXPECT_EQ(formatZeroPadded(huge.value, out.data(), 14), FormatProblem::Overflow);
}

TEST(CountText, Table) {
  struct Case {
    std::int64_t n;
    std::string expected;
  };
  // The last row is the largest 64-bit signed count, written in full without grouping.
  const std::vector<Case> cases = {
      {0, "0"}, {7, "7"}, {120, "120"}, {70000, "70000"}, {1234567, "1234567"}, {9223372036854775807LL, "9223372036854775807"},
  };
  for (const Case& c : cases) EXPECT_EQ(countText(c.n), c.expected) << c.n;
}

}  // namespace
}  // namespace generator
