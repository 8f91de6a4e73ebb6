#pragma once
// Typed values of a dBase III record: fixed-width texts, exact decimals and dates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "legacy/paths.h"  // equalsIgnoringAsciiCase, for the users of column names

namespace legacy {

// A fixed-width text column as it stands in the record, padded with blanks on the right.
template <std::size_t N>
struct Text {
  std::array<char, N> bytes;

  constexpr Text() { bytes.fill(' '); }
  explicit constexpr Text(std::string_view s) {
    bytes.fill(' ');
    for (std::size_t i = 0; i < N && i < s.size(); ++i) bytes[i] = s[i];
  }

  static constexpr std::size_t size() { return N; }
  std::string_view view() const { return {bytes.data(), N}; }
  // The text without its trailing blanks.
  std::string_view trimmed() const {
    std::size_t n = N;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return {bytes.data(), n};
  }
  bool isBlank() const { return trimmed().empty(); }
  bool operator==(const Text&) const = default;
};

// GCC and Clang's 128-bit integer; __extension__ keeps -Wpedantic quiet about it.
__extension__ typedef unsigned __int128 UInt128;

// The integer part of a rounded decimal: sign and magnitude.
struct WholeNumber {
  bool negative = false;
  UInt128 magnitude = 0;
  bool operator==(const WholeNumber&) const = default;
};

// A number column held exactly as the decimal text it was read from: no binary floating point
// on the way from the table to the integration file.
struct Decimal {
  bool negative = false;
  UInt128 digits = 0;           // all digits, integer and decimal part, as one integer
  int scale = 0;                 // how many of them are decimals

  static Decimal fromInteger(std::int64_t v);
  bool isZero() const { return digits == 0; }
  // value x 10^shift, rounded to a whole number, halves away from zero.
  WholeNumber rounded(int shift = 0) const;
  // The value as decimal text with all its decimals, as -1234.50; zero has no sign.
  std::string text() const;
  // Numeric order: negative, zero or positive as a is less than, equal to or greater than b.
  static int compare(const Decimal& a, const Decimal& b);
  bool operator==(const Decimal&) const = default;
};

// A calendar date, or no date (year 0).
struct Date {
  int year = 0;
  int month = 0;
  int day = 0;

  bool empty() const { return year == 0; }
  bool operator==(const Date&) const = default;
};


// Parses the bytes of a number column. Blanks and NUL bytes around the number are ignored; an optional
// sign, digits, an optional point and decimals. Blank or a lone point is zero. Returns false (and sets
// zero) for anything else: overflow asterisks, letters, commas, too many digits.
bool parseNumberColumn(std::string_view raw, Decimal& out);

// The calendar's rule, the one place it is written: a day of the Gregorian calendar, years 1 to
// 9999. The table reader holds a date column to it and the line reader a DD/MM/YYYY field.
bool isCalendarDate(int year, int month, int day);

// Parses the bytes of a date column: eight digits YYYYMMDD forming a valid date. Blanks, zeros and NUL
// bytes only (in any mix) are no date and return true; anything else is no date and returns false.
bool parseDateColumn(std::string_view raw, Date& out);

// The same readings, one byte at a time and with no shortcut. The two functions above take a quick
// way for the usual shapes and these for anything else; the tests hold both to the same results.
bool parseNumberColumnByBytes(std::string_view raw, Decimal& out);
bool parseDateColumnByBytes(std::string_view raw, Date& out);

}  // namespace legacy
