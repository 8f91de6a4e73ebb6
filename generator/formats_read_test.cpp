// The reading side of the field formats: each picture takes back what its writing gives and
// nothing else.

#include "generator/formats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace generator {
namespace {

using legacy::Date;
using legacy::WholeNumber;

// A rejected text is checked only for its position, since mark and value matter only when
// `written` is true. The two "-0012" rows differ in `canBeNegative` alone: without it the '-' is
// simply a wrong character at 0.
TEST(ReadZeroPadded, Table) {
  struct Case {
    std::string text;
    bool canBeNegative;
    bool written;
    FormatProblem mark;
    WholeNumber value;
    std::size_t at;  // not written: the first position out of place
  };
  // A text that starts with '#' is taken whole or not at all, so "##0##" reports 0 and not the
  // place of its digit. "0-012" reports 1, because a sign counts only in the first position.
  const std::vector<Case> cases = {
      {"00012", false, true, FormatProblem::None, {false, 12}, 0},
      {"00000", false, true, FormatProblem::None, {}, 0},
      {"-0012", true, true, FormatProblem::Negative, {true, 12}, 0},
      {"-0012", false, false, FormatProblem::None, {}, 0},  // a text read as a number has no sign
      {"#####", true, true, FormatProblem::Overflow, {}, 0},
      {"##0##", true, false, FormatProblem::None, {}, 0},
      {"-0000", true, false, FormatProblem::None, {}, 0},   // a signed zero is never written
      {"0-012", true, false, FormatProblem::None, {}, 1},
      {" 0012", false, false, FormatProblem::None, {}, 0},
      {"99999999999999", false, true, FormatProblem::None, {false, 99999999999999}, 0},
  };
  for (const Case& c : cases) {
    const PictureRead r = readZeroPadded(c.text, c.canBeNegative);
    EXPECT_EQ(r.written, c.written) << c.text;
    if (!c.written) {
      EXPECT_EQ(r.at, c.at) << c.text;
      continue;
    }
    EXPECT_EQ(r.mark, c.mark) << c.text;
    // An overflow leaves only '#' in the columns, so there is no number to compare.
    if (c.mark != FormatProblem::Overflow) {
      EXPECT_EQ(r.value, c.value) << c.text;
    }
  }
}

TEST(ReadDate, Table) {
  struct Case {
    std::string text;
    std::string_view noDate;
    DateRead read;
    Date date;
  };
  // `noDate` decides how the same columns read: "00/00/0000" matches kNoDateZeros at once, but
  // with kNoDateBlanks it passes the digit checks and then fails as a calendar day. "5/03/2009 "
  // has the right length, yet holds '0' at position 2 where a '/' belongs.
  const std::vector<Case> cases = {
      {"05/03/2009", kNoDateBlanks, DateRead::Date, {2009, 3, 5}},
      {"29/02/2000", kNoDateBlanks, DateRead::Date, {2000, 2, 29}},  // a century divisible by 400
      {"29/02/1900", kNoDateBlanks, DateRead::NotWritten, {}},       // one that is not
      {"29/02/2008", kNoDateZeros, DateRead::Date, {2008, 2, 29}},
      {"          ", kNoDateBlanks, DateRead::NoDate, {}},
      {"00/00/0000", kNoDateZeros, DateRead::NoDate, {}},
      {"00/00/0000", kNoDateBlanks, DateRead::NotWritten, {}},
      {"          ", kNoDateZeros, DateRead::NotWritten, {}},
      {"01/01/0000", kNoDateBlanks, DateRead::NotWritten, {}},
      {"5/03/2009 ", kNoDateBlanks, DateRead::NotWritten, {}},
  };
  for (const Case& c : cases) {
    // Starts from a real date, so that a readDate which left `out` untouched on NoDate or
    // NotWritten would fail the second comparison.
    Date d{1, 1, 1};
    EXPECT_EQ(readDate(c.text, c.noDate, d), c.read) << c.text;
    EXPECT_EQ(d, c.date) << c.text;
  }
}

TEST(LotText, WrittenAndRead) {
  struct Case {
    WholeNumber lot;
    std::string expected;
  };
  // The 18-digit lot loses its last three digits and still reads back without a fault: lotFault
  // judges the form of the text, not whether the number is complete.
  for (const Case& c : std::vector<Case>{
           {{false, 7}, "7"}, {{true, 4}, "-4"}, {{}, "0"}, {{false, 123456789012345678}, "123456789012345"}}) {
    std::string out(kLotWidth, '|');
    formatLot(c.lot, out.data());
    std::string expected = c.expected;
    expected.resize(kLotWidth, ' ');
    EXPECT_EQ(out, expected) << c.expected;
    EXPECT_EQ(lotFault(out), std::string_view::npos) << c.expected;
  }
  struct Fault {
    std::string text;
    std::size_t at;
  };
  // In "-07" the fault is the leading zero at 1, but in "-0" it is the sign at 0, since a lone 0
  // is valid without it. In "7 7" the digits end at 1 and the first non-blank after them is at 2.
  for (const Fault& f : std::vector<Fault>{{"ABC", 0}, {" 7", 0}, {"07", 0}, {"-0", 0}, {"-", 0}, {"7 7", 2}, {"-07", 1}}) {
    std::string text = f.text;
    text.resize(kLotWidth, ' ');
    EXPECT_EQ(lotFault(text), f.at) << f.text;
  }
  EXPECT_EQ(lotFault(std::string(kLotWidth, ' ')), std::string_view::npos);
}

TEST(CopyFill, FaultsPastTheSourceWidthOnly) {
  EXPECT_EQ(copyFillFault("ABCDEFGH  ", 8), std::string_view::npos);
  EXPECT_EQ(copyFillFault("ABCDEFGH X", 8), 9u);
  EXPECT_EQ(copyFillFault("ABCDEFGHIJ", 0), std::string_view::npos);  // no fixed size: all of it is the text
  // With a source of 10 the first compare covers positions 10 to 265 and the second 266 to 521, so
  // the fault at 400 is found only if the loop goes on.
  std::string wide(600, ' ');
  wide[400] = 'x';  // past the first run of blanks that one compare covers
  EXPECT_EQ(copyFillFault(wide, 10), 400u);
  EXPECT_EQ(lowerCaseAt("SP"), std::string_view::npos);
  EXPECT_EQ(lowerCaseAt("Sp"), 1u);
}

}  // namespace
}  // namespace generator
