#pragma once
// The field formats of the integration file: numeric pictures, the date picture, copies into a
// fixed number of columns, the journal's lot text, texts read as numbers, and counts written as
// text. Each writes into a caller's buffer of exactly its width, and each picture's reading sits
// beside its writing: the line reader takes back exactly what these functions write, the marks of
// a value they could not show included.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "legacy/values.h"

namespace generator {

// What a picture could not show as it stands.
enum class FormatProblem {
  None,
  Negative,  // written as '-' and the zero-padded magnitude
  Overflow,  // written as '#' in every position
};

namespace detail {
// 10^0 to 10^19: the bounds of the pictures a 64-bit value can fill.
inline constexpr std::array<std::uint64_t, 20> kPow10u64 = [] {
  std::array<std::uint64_t, 20> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();
// "00" to "99": two digits per division.
inline constexpr std::array<char, 200> kTwoDigits = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();
FormatProblem formatZeroPaddedAny(const legacy::WholeNumber& value, char* out, int width);
}  // namespace detail

// @n0W (@n05, @n04, @n02, @n08, @n011, @n014): a whole number right-aligned in `width` digits with
// leading zeros; negative: '-' then the magnitude in width-1 digits; too large: width '#'.
// Inline for the usual case, a non-negative value of 64 bits that fits: a builder's width is a
// constant, so the zeros become a few stores and only the value's own digits are divided out.
inline FormatProblem formatZeroPadded(const legacy::WholeNumber& value, char* out, int width) {
  if (!value.negative && width >= 1 && width < static_cast<int>(detail::kPow10u64.size()) &&
      value.magnitude < detail::kPow10u64[static_cast<std::size_t>(width)]) {
    std::memset(out, '0', static_cast<std::size_t>(width));
    auto v = static_cast<std::uint64_t>(value.magnitude);
    char* p = out + width;
    while (v >= 100) {
      p -= 2;
      std::memcpy(p, &detail::kTwoDigits[static_cast<std::size_t>(v % 100) * 2], 2);
      v /= 100;
    }
    if (v >= 10)
      std::memcpy(p - 2, &detail::kTwoDigits[static_cast<std::size_t>(v) * 2], 2);
    else if (v != 0)
      p[-1] = static_cast<char>('0' + v);
    return FormatProblem::None;
  }
  return detail::formatZeroPaddedAny(value, out, width);
}
// The columns of a picture read back.
struct PictureRead {
  bool written = false;  // the text is one the picture writes
  std::size_t at = 0;    // not written: the first position no writing of the picture holds so
  FormatProblem mark = FormatProblem::None;  // Negative: `value` has its sign; Overflow: no value
  legacy::WholeNumber value;
};
// @n0W read back: W digits; with `canBeNegative` (a number column, which may hold a sign) also '-'
// and W-1 digits of a magnitude other than zero; W '#' for a value too large. A negative zero is
// never written: "-0000" is not read as a value.
PictureRead readZeroPadded(std::string_view text, bool canBeNegative);

// @n5: right-aligned with leading spaces, no grouping; overflow as every picture, and a negative
// value as @n0W writes one (-12 gives "-0012").
FormatProblem formatSpacePadded(const legacy::WholeNumber& value, char* out, int width);

// @d06b: DD/MM/YYYY; no date gives 10 spaces.
void formatDate(const legacy::Date& date, char* out);
inline constexpr int kDateWidth = 10;
// The date rule of the company record: @d06b, but no date gives "00/00/0000", so the column never
// stays blank.
void formatDateOrZeros(const legacy::Date& date, char* out);
inline constexpr std::string_view kNoDateBlanks = "          ";
inline constexpr std::string_view kNoDateZeros = "00/00/0000";

// @d06b read back: a day of the calendar (legacy::isCalendarDate) as DD/MM/YYYY, or `noDate` (the
// form the field's rule writes for no date: kNoDateBlanks or kNoDateZeros).
enum class DateRead { Date, NoDate, NotWritten };
DateRead readDate(std::string_view text, std::string_view noDate, legacy::Date& out);

// Copy into W columns: the text unchanged, left-aligned, blank-filled; a longer one keeps its first W.
// Inline: a builder's text and width are constants, and so become its copy's sizes.
inline void copyInto(std::string_view text, char* out, int width) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t n = text.size() < w ? text.size() : w;
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', w - n);
}

// Copy into W columns read back: the columns past a source text of `sourceSize` characters are the
// blank fill. The position of the first that is not, or npos. A `sourceSize` of 0 (a text of no
// fixed size) or of W and more leaves every column to the text.
std::size_t copyFillFault(std::string_view text, std::size_t sourceSize);
// The upper-case copy (ASCII letters only, other bytes unchanged) and its reading: the position of
// the first lower-case ASCII letter, or npos.
void copyUpper(std::string_view text, char* out, int width);
std::size_t lowerCaseAt(std::string_view text);

// The journal's lot text: the lot number in plain decimal digits (with '-' for a negative one),
// left-aligned and blank-filled in 15 columns, its first 15 characters when longer.
inline constexpr int kLotWidth = 15;
void formatLot(const legacy::WholeNumber& lot, char* out);
// The lot text read back: 15 blanks (no lot yet), or "0" or an optional '-' and digits without a
// leading zero, then blanks. The position of the first character that no lot text holds, or npos.
std::size_t lotFault(std::string_view text);

// Text read as a number: every character other than 0-9 is ignored and the digits, in order, form
// the number (exact up to 18 digits; more than 18 give an overflow under any picture); no digit is 0.
struct TextNumber {
  legacy::WholeNumber value;
  bool odd = false;      // the text holds a character other than digits, blanks and . - / ( ) ,
  bool tooLong = false;  // more than 18 digits
};
TextNumber textAsNumber(std::string_view text);

// Count as text: plain decimal digits, no leading zeros, blanks or grouping.
std::string countText(std::int64_t n);
// @n0W as text, for the names the run forms (EMP00012, 2009).
std::string zeroPadded(std::int64_t value, int width);

}  // namespace generator
