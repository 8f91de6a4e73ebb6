#pragma once
// The field formats of the integration file: numeric pictures, the date picture, copies into a
// fixed number of columns, texts read as numbers, and counts written as text. Each writes into a
// caller's buffer of exactly its width.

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

// @n0W (@n05, @n04, @n02, @n08, @n011, @n014): a whole number right-aligned in `width` digits with
// leading zeros; negative: '-' then the magnitude in width-1 digits; too large: width '#'.
FormatProblem formatZeroPadded(const legacy::WholeNumber& value, char* out, int width);
// @n5: right-aligned with leading spaces, no grouping; the same rules for sign and overflow.
FormatProblem formatSpacePadded(const legacy::WholeNumber& value, char* out, int width);

// @d06b: DD/MM/YYYY; no date gives 10 spaces.
void formatDate(const legacy::Date& date, char* out);
inline constexpr int kDateWidth = 10;

// Copy into W columns: the text unchanged, left-aligned, blank-filled; a longer one keeps its first W.
// Inline: a builder's text and width are constants, and so become its copy's sizes.
inline void copyInto(std::string_view text, char* out, int width) {
  if (width <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  const std::size_t n = text.size() < w ? text.size() : w;
  std::memcpy(out, text.data(), n);
  std::memset(out + n, ' ', w - n);
}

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

}  // namespace generator
