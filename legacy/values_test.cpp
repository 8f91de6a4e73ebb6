#include "legacy/values.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace legacy {
namespace {

using namespace std::string_literals;

UInt128 pow10(int n) {
  UInt128 p = 1;
  while (n-- > 0) p *= 10;
  return p;
}

std::string str(UInt128 v) {
  if (v == 0) return "0";
  std::string s;
  while (v != 0) {
    s.insert(s.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  }
  return s;
}

struct NumberCase {
  std::string raw;
  bool ok;
  bool negative;
  std::string digits;  // decimal text of Decimal::digits
  int scale;
};

TEST(ParseNumberColumn, TableOfCases) {
  const NumberCase cases[] = {
      {"    12", true, false, "12", 0},
      {"12    ", true, false, "12", 0},
      {"  -3.50", true, true, "350", 2},
      {"+7", true, false, "7", 0},
      {"   0.00", true, false, "0", 2},
      {"  -0.00", true, false, "0", 2},  // no negative zero
      {"1234.", true, false, "1234", 0},
      {".5", true, false, "5", 1},
      {".50", true, false, "50", 2},   // no digit before the point: its value, no warning
      {"-.25", true, true, "25", 2},
      {"     ", true, false, "0", 0},
      {"", true, false, "0", 0},
      {"  .  ", true, false, "0", 0},
      {"\0\0 42\0"s, true, false, "42", 0},
      {"1234.                \0\0\0"s, true, false, "1234", 0},
      {"000123.450", true, false, "123450", 3},
      {"*****", false, false, "0", 0},
      {"12,50", false, false, "0", 0},
      {"1 2", false, false, "0", 0},
      {"12a", false, false, "0", 0},
      {"-", false, false, "0", 0},
      {"-.", false, false, "0", 0},
      {"1.2.3", false, false, "0", 0},
      {"--1", false, false, "0", 0},
      {"1-", false, false, "0", 0},
      {"1e5", false, false, "0", 0},
      // The edges the quick reading decides: word-sized runs of blanks, signs, points, widths.
      {"              5", true, false, "5", 0},
      {"       12345.67", true, false, "1234567", 2},
      {"        -123.45", true, true, "12345", 2},
      {"\0\0\0\0\0\0\0\0-1.5"s, true, true, "15", 1},
      {"         +.5   ", true, false, "5", 1},
      {"        -0     ", true, false, "0", 0},
      {"         .     ", true, false, "0", 0},
      {"         +.    ", false, false, "0", 0},
      {"         +     ", false, false, "0", 0},
      {"        - 5    ", false, false, "0", 0},
      {"        5 5    ", false, false, "0", 0},
      {"        12\0""34 "s, false, false, "0", 0},
      {"       \x01" "12"s, false, false, "0", 0},
      {"         \xB9" "12", false, false, "0", 0},  // 0xB9 - '0' is no digit either
      {"     /:", false, false, "0", 0},           // the bytes just below '0' and above '9'
      {"1234567890123456789", true, false, "1234567890123456789", 0},  // 19 digits in 64 bits
      {"-9999999999999999999", true, true, "9999999999999999999", 0},
      {"99999999999999999999", true, false, "99999999999999999999", 0},  // 20 digits: past 64 bits
      {"123456789012345678.9", true, false, "1234567890123456789", 1},
      {"18446744073709551616", true, false, "18446744073709551616", 0},  // 2^64
      {"  1.23456789012345678", true, false, "123456789012345678", 17},
      // The largest 128-bit value still fits; one digit more does not.
      {"340282366920938463463374607431768211455", true, false, "340282366920938463463374607431768211455", 0},
      {"340282366920938463463374607431768211456", false, false, "0", 0},
      {"9999999999999999999999999999999999999999", false, false, "0", 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE("raw \"" + c.raw + "\"");
    for (auto parse : {parseNumberColumn, parseNumberColumnByBytes}) {
      Decimal d;
      d.digits = 99;  // must be overwritten
      d.scale = 9;
      EXPECT_EQ(parse(c.raw, d), c.ok);
      EXPECT_EQ(d.negative, c.negative);
      EXPECT_EQ(str(d.digits), c.digits);
      EXPECT_EQ(d.scale, c.scale);
    }
  }
}

// Raw column bytes, most of them in the usual shape (blanks, a sign, digits and a point), the rest
// with bytes out of place, so that every turn of the quick reading meets inputs on both sides.
std::string randomColumn(std::mt19937& rng) {
  static const std::string kOdd("0123456789 \0.+-*,a/:\x01\xB9\xFA\xFF", 24);
  std::uniform_int_distribution<int> width(0, 24), pick(0, 99);
  const int w = width(rng);
  std::string s;
  if (pick(rng) < 70) {
    const int body = std::uniform_int_distribution<int>(0, w)(rng);
    std::string digits;
    for (int i = 0; i < body; ++i) digits += static_cast<char>('0' + pick(rng) % 10);
    if (!digits.empty() && pick(rng) < 60) digits[static_cast<std::size_t>(pick(rng)) % digits.size()] = '.';
    if (!digits.empty() && pick(rng) < 30) digits[0] = pick(rng) < 50 ? '-' : '+';
    const int lead = w - body, trail = pick(rng) < 15 ? std::min(lead, 2) : 0;
    s = std::string(static_cast<std::size_t>(lead - trail), pick(rng) < 10 ? '\0' : ' ') + digits +
        std::string(static_cast<std::size_t>(trail), ' ');
    if (!s.empty() && pick(rng) < 10) s[static_cast<std::size_t>(pick(rng)) % s.size()] = kOdd[static_cast<std::size_t>(pick(rng)) % kOdd.size()];
  } else {
    for (int i = 0; i < w; ++i) s += kOdd[static_cast<std::size_t>(pick(rng)) % kOdd.size()];
  }
  return s;
}

TEST(ParseNumberColumn, TheQuickReadingAgreesWithTheByteByByteOne) {
  std::mt19937 rng(20240131);
  int accepted = 0;
  for (int n = 0; n < 300000; ++n) {
    const std::string raw = randomColumn(rng);
    Decimal quick{true, 77, 7}, slow{false, 88, 8};
    const bool q = parseNumberColumn(raw, quick);
    ASSERT_EQ(q, parseNumberColumnByBytes(raw, slow)) << '"' << raw << '"';
    ASSERT_EQ(quick, slow) << '"' << raw << '"';
    accepted += q ? 1 : 0;
  }
  // Both outcomes well represented, or the comparison proves little.
  EXPECT_GT(accepted, 100000);
  EXPECT_LT(accepted, 280000);
}

TEST(Decimal, FromInteger) {
  EXPECT_EQ(Decimal::fromInteger(0), (Decimal{false, 0, 0}));
  EXPECT_EQ(Decimal::fromInteger(42), (Decimal{false, 42, 0}));
  EXPECT_EQ(Decimal::fromInteger(-42), (Decimal{true, 42, 0}));
  const Decimal min = Decimal::fromInteger(std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(min.negative);
  EXPECT_EQ(str(min.digits), "9223372036854775808");
}

struct RoundCase {
  std::string raw;
  int shift;
  bool negative;
  std::string magnitude;
};

TEST(Decimal, RoundedHalvesAwayFromZero) {
  const RoundCase cases[] = {
      {"12.34", 0, false, "12"},
      {"12.5", 0, false, "13"},
      {"12.49", 0, false, "12"},
      {"-12.5", 0, true, "13"},
      {"-12.4", 0, true, "12"},
      {"-0.4", 0, false, "0"},  // rounds to zero: no sign left
      {"0.5", 0, false, "1"},
      {"1234.56", 2, false, "123456"},  // hundredths
      {"1234.565", 2, false, "123457"},
      {"1234.5649", 2, false, "123456"},
      {"-1234.565", 2, true, "123457"},
      {"7", 2, false, "700"},
      {"7", -1, false, "1"},   // 0.7 -> 1
      {"14", -1, false, "1"},  // 1.4 -> 1
      {"15", -1, false, "2"},  // 1.5 -> 2
      {"0.000", 2, false, "0"},
  };
  for (const RoundCase& c : cases) {
    SCOPED_TRACE(c.raw + " shift " + std::to_string(c.shift));
    Decimal d;
    ASSERT_TRUE(parseNumberColumn(c.raw, d));
    const WholeNumber w = d.rounded(c.shift);
    EXPECT_EQ(w.negative, c.negative);
    EXPECT_EQ(str(w.magnitude), c.magnitude);
  }
}

TEST(Decimal, RoundedAtTheEdgesOf128Bits) {
  // Far more decimals than 128 bits hold: rounds to zero without overflowing the power of ten.
  Decimal tiny{false, 5, 60};
  EXPECT_EQ(tiny.rounded(2), (WholeNumber{false, 0}));
  Decimal half{false, 5 * pow10(37), 38};  // 0.5 with 38 decimals
  EXPECT_EQ(half.rounded(0), (WholeNumber{false, 1}));
  // A value scaled past 128 bits saturates rather than wrapping around.
  Decimal big{false, pow10(30), 0};
  EXPECT_EQ(big.rounded(20).magnitude, std::numeric_limits<UInt128>::max());
  EXPECT_EQ(big.rounded(8).magnitude, pow10(38));
  // Right at the limit of a multiplication: the largest value that still fits, then one more.
  const UInt128 max = std::numeric_limits<UInt128>::max();
  EXPECT_EQ((Decimal{false, max / pow10(8), 0}.rounded(8).magnitude), max / pow10(8) * pow10(8));
  EXPECT_EQ((Decimal{false, max / pow10(8) + 1, 0}.rounded(8).magnitude), max);
  EXPECT_EQ((Decimal{false, 1, 0}.rounded(38).magnitude), pow10(38));
  EXPECT_EQ((Decimal{false, 1, 0}.rounded(39).magnitude), max);
  EXPECT_EQ((Decimal{false, 0, 0}.rounded(60)), (WholeNumber{false, 0}));
  // Divisions on either side of 64 bits: digits, power of ten, or both wider.
  const UInt128 u64max = std::numeric_limits<std::uint64_t>::max();  // 18446744073709551615
  EXPECT_EQ((Decimal{true, u64max, 1}.rounded(0)), (WholeNumber{true, u64max / 10 + 1}));
  EXPECT_EQ((Decimal{false, u64max + 1, 1}.rounded(0)).magnitude, (u64max + 1) / 10 + 1);  // ...616 -> ...62
  EXPECT_EQ((Decimal{false, u64max, 19}.rounded(0)).magnitude, 2u);   // 1.84...
  EXPECT_EQ((Decimal{false, u64max, 20}.rounded(0)).magnitude, 0u);   // 0.184..., 10^20 past 64 bits
  EXPECT_EQ((Decimal{false, 5 * pow10(19), 20}.rounded(0)).magnitude, 1u);  // exactly a half
  EXPECT_EQ((Decimal{false, 5 * pow10(19) - 1, 20}.rounded(0)).magnitude, 0u);
}

struct DateCase {
  std::string raw;
  bool ok;
  Date date;
};

TEST(ParseDateColumn, TableOfCases) {
  const DateCase cases[] = {
      {"20240131", true, {2024, 1, 31}},
      {"20240229", true, {2024, 2, 29}},  // leap year
      {"20000229", true, {2000, 2, 29}},  // divisible by 400
      {"19000229", false, {}},            // divisible by 100 only
      {"20230229", false, {}},
      {"20230431", false, {}},
      {"20231301", false, {}},
      {"20230001", false, {}},
      {"20230100", false, {}},
      {"00000101", false, {}},  // year 0 does not exist
      {"00010101", true, {1, 1, 1}},
      {"19991231", true, {1999, 12, 31}},
      {"        ", true, {}},
      {"00000000", true, {}},
      {"       0", true, {}},
      {"\0\0\0\0\0\0\0\0"s, true, {}},
      {" 0 \0 0 0"s, true, {}},
      {"", true, {}},
      {"2024013", false, {}},   // seven digits
      {"2024-1-3", false, {}},
      {"2024013 ", false, {}},
      {" 2024013", false, {}},
      {"31/01/24", false, {}},
      {"abcdefgh", false, {}},
      {"0       ", true, {}},
      {"0000000\0"s, true, {}},
      {"2024013\0"s, false, {}},
      {"2024013:", false, {}},   // the byte after '9'
      {"2024/131", false, {}},   // the byte before '0'
      {"\xFA" "0240131", false, {}},  // a byte that carries when 6 is added
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", false, {}},
      {"99991231", true, {9999, 12, 31}},
      {"000000001", false, {}},  // nine digits
      {"         ", true, {}},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE("raw \"" + c.raw + "\"");
    for (auto parse : {parseDateColumn, parseDateColumnByBytes}) {
      Date d{1, 1, 1};
      EXPECT_EQ(parse(c.raw, d), c.ok);
      EXPECT_EQ(d, c.date);
      EXPECT_EQ(d.empty(), c.date.year == 0);
    }
  }
}

TEST(ParseDateColumn, TheQuickReadingAgreesWithTheByteByByteOne) {
  // Every day of 1999 to 2001 and their neighbours, then eight random bytes near digits.
  std::vector<std::string> raws;
  for (int y : {0, 1, 1900, 1999, 2000, 2001, 9999}) {
    for (int m = 0; m <= 13; ++m) {
      for (int d = 0; d <= 32; ++d) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
        raws.emplace_back(buf, 8);
      }
    }
  }
  std::mt19937 rng(7);
  const std::string alphabet("0123456789 \0/:\xFA\xFF", 16);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1), digitsOnly(0, 9), width(6, 10);
  for (int n = 0; n < 100000; ++n) {
    std::string raw;
    const std::size_t w = n % 4 == 0 ? width(rng) : 8;
    for (std::size_t i = 0; i < w; ++i) raw += alphabet[n % 2 == 0 ? digitsOnly(rng) : pick(rng)];
    raws.push_back(raw);
  }
  int accepted = 0;
  for (const std::string& raw : raws) {
    Date quick{1, 2, 3}, slow{4, 5, 6};
    const bool q = parseDateColumn(raw, quick);
    ASSERT_EQ(q, parseDateColumnByBytes(raw, slow)) << '"' << raw << '"';
    ASSERT_EQ(quick, slow) << '"' << raw << '"';
    accepted += q && !quick.empty() ? 1 : 0;
  }
  EXPECT_GT(accepted, 1000);
}

TEST(Text, PadsAndTrims) {
  Text<5> t("ab");
  EXPECT_EQ(t.view(), "ab   ");
  EXPECT_EQ(t.trimmed(), "ab");
  EXPECT_FALSE(t.isBlank());
  EXPECT_TRUE(Text<3>().isBlank());
  EXPECT_EQ(Text<2>("abc").view(), "ab");
}

}  // namespace
}  // namespace legacy

namespace legacy {
namespace {

// The text of a number column's value, as warnings show it, and the order of the register.
TEST(Decimal, TextAndNumericOrder) {
  const struct {
    std::string raw;
    std::string text;
  } texts[] = {{"  12", "12"}, {"-3.50", "-3.50"}, {".05", "0.05"}, {"-0.00", "0.00"}, {"", "0"}, {"100.", "100"}};
  for (const auto& c : texts) {
    Decimal d;
    ASSERT_TRUE(parseNumberColumn(c.raw, d)) << c.raw;
    EXPECT_EQ(d.text(), c.text) << c.raw;
  }
  // Ascending, equal values side by side whatever their scale or the sign of a zero.
  const std::vector<std::vector<std::string>> ascending = {{"-12"}, {"-1.5"}, {"-0.00", "0", ".0"}, {"0.5", ".50"},
                                                           {"2"}, {"10"}, {"10.01"}};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      for (const std::string& a : ascending[i]) {
        for (const std::string& b : ascending[j]) {
          Decimal x, y;
          ASSERT_TRUE(parseNumberColumn(a, x) && parseNumberColumn(b, y));
          const int expected = i < j ? -1 : (i > j ? 1 : 0);
          EXPECT_EQ(Decimal::compare(x, y), expected) << a << " vs " << b;
        }
      }
    }
  }
}

}  // namespace
}  // namespace legacy
