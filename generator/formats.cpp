#include "generator/formats.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace generator {
namespace {

using Magnitude = decltype(legacy::WholeNumber::magnitude);

// The largest width whose 10^width still fits a Magnitude; wider pictures take any value.
constexpr int kMaxExactWidth = 38;

// 10^0 to 10^38, formed once: a picture's bound is a look-up, not a product per number.
constexpr std::array<Magnitude, kMaxExactWidth + 1> kPow10 = [] {
  std::array<Magnitude, kMaxExactWidth + 1> p{};
  p[0] = 1;
  for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
  return p;
}();

bool fitsDigits(Magnitude m, int digits) {
  if (digits <= 0) return false;
  if (digits > kMaxExactWidth) return true;
  return m < kPow10[static_cast<std::size_t>(digits)];
}

int digitCount(Magnitude m) {
  int n = 1;
  while (n <= kMaxExactWidth && m >= kPow10[static_cast<std::size_t>(n)]) ++n;
  return n;
}

using detail::kTwoDigits;

// Writes m right-aligned in exactly `width` positions, zero-filled on the left; m must fit.
void writeZeroPadded(Magnitude m, char* out, int width) {
  // A 128-bit division is a library call per digit; every amount of a journal line fits in 64
  // bits, whose division by 100 the compiler turns into a multiplication.
  int i = width - 1;
  for (; i >= 0 && m > UINT64_MAX; --i) {
    out[i] = static_cast<char>('0' + static_cast<int>(m % 10));
    m /= 10;
  }
  auto v = static_cast<std::uint64_t>(m);
  for (; i >= 1; i -= 2) {
    std::memcpy(out + i - 1, &kTwoDigits[static_cast<std::size_t>(v % 100) * 2], 2);
    v /= 100;
  }
  if (i == 0) out[0] = static_cast<char>('0' + static_cast<int>(v % 10));
}

void writeTwoDigits(int v, char* out) { std::memcpy(out, &kTwoDigits[static_cast<std::size_t>(v) * 2], 2); }

void fillHashes(char* out, int width) { std::memset(out, '#', static_cast<std::size_t>(width)); }

// A negative zero (a small negative value rounded away) is shown as zero, without a sign.
bool showsSign(const legacy::WholeNumber& v) { return v.negative && v.magnitude != 0; }

}  // namespace

FormatProblem detail::formatZeroPaddedAny(const legacy::WholeNumber& value, char* out, int width) {
  if (width <= 0) return FormatProblem::None;
  if (!showsSign(value)) {
    if (!fitsDigits(value.magnitude, width)) {
      fillHashes(out, width);
      return FormatProblem::Overflow;
    }
    writeZeroPadded(value.magnitude, out, width);
    return FormatProblem::None;
  }
  // The sign takes the first position, so the magnitude has one digit less.
  if (!fitsDigits(value.magnitude, width - 1)) {
    fillHashes(out, width);
    return FormatProblem::Overflow;
  }
  out[0] = '-';
  writeZeroPadded(value.magnitude, out + 1, width - 1);
  return FormatProblem::Negative;
}

FormatProblem formatSpacePadded(const legacy::WholeNumber& value, char* out, int width) {
  if (width <= 0) return FormatProblem::None;
  // A negative value is written as every picture writes one: the sign, then the magnitude with
  // leading zeros, so that "-0012" cannot be taken for a blank-padded 12.
  if (showsSign(value)) return detail::formatZeroPaddedAny(value, out, width);
  const int digits = digitCount(value.magnitude);
  if (digits > width) {
    fillHashes(out, width);
    return FormatProblem::Overflow;
  }
  const int lead = width - digits;
  std::memset(out, ' ', static_cast<std::size_t>(lead));
  writeZeroPadded(value.magnitude, out + lead, digits);
  return FormatProblem::None;
}

PictureRead readZeroPadded(std::string_view text, bool canBeNegative) {
  PictureRead r;
  if (text.empty()) return r;
  if (text[0] == '#') {
    if (text.find_first_not_of('#') == std::string_view::npos) {
      r.written = true;
      r.mark = FormatProblem::Overflow;
    }
    return r;
  }
  std::size_t i = 0;
  const bool negative = canBeNegative && text.size() > 1 && text[0] == '-';
  if (negative) i = 1;
  // Every picture of the file has at most 14 digits: 64 bits hold them, and its multiplication is
  // one instruction where the 128-bit one is several.
  std::uint64_t low = 0;
  for (; i < text.size() && i < 19; ++i) {
    const auto d = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - unsigned{'0'};
    if (d > 9) {
      r.at = i;
      return r;
    }
    low = low * 10 + d;
  }
  r.value.magnitude = low;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') {
      r.at = i;
      return r;
    }
    // Past 38 digits the value saturates.
    if (i <= kMaxExactWidth) r.value.magnitude = r.value.magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  if (negative && r.value.magnitude == 0) {
    r.at = 0;  // the sign of a zero: showsSign never writes it
    return r;
  }
  r.written = true;
  r.value.negative = negative;
  r.mark = negative ? FormatProblem::Negative : FormatProblem::None;
  return r;
}

void formatDate(const legacy::Date& date, char* out) {
  if (date.empty()) {
    std::memset(out, ' ', kDateWidth);
    return;
  }
  // Dates come from eight-digit YYYYMMDD columns, so every part fits its positions; the modulo
  // only keeps a hand-made out-of-range date from spilling into the next field.
  writeTwoDigits(date.day < 0 ? 0 : date.day % 100, out);
  out[2] = '/';
  writeTwoDigits(date.month < 0 ? 0 : date.month % 100, out + 3);
  out[5] = '/';
  const int year = date.year < 0 ? 0 : date.year % 10000;
  writeTwoDigits(year / 100, out + 6);
  writeTwoDigits(year % 100, out + 8);
}

void formatDateOrZeros(const legacy::Date& date, char* out) {
  if (date.empty())
    std::memcpy(out, kNoDateZeros.data(), kDateWidth);
  else
    formatDate(date, out);
}

DateRead readDate(std::string_view t, std::string_view noDate, legacy::Date& out) {
  out = legacy::Date{};
  if (t == noDate) return DateRead::NoDate;
  if (t.size() != kDateWidth || t[2] != '/' || t[5] != '/') return DateRead::NotWritten;
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
    if (t[i] < '0' || t[i] > '9') return DateRead::NotWritten;
  const auto two = [&](std::size_t at) { return (t[at] - '0') * 10 + (t[at + 1] - '0'); };
  const legacy::Date d{two(6) * 100 + two(8), two(3), two(0)};
  if (!legacy::isCalendarDate(d.year, d.month, d.day)) return DateRead::NotWritten;
  out = d;
  return DateRead::Date;
}

std::size_t copyFillFault(std::string_view text, std::size_t sourceSize) {
  if (sourceSize == 0 || sourceSize >= text.size()) return std::string_view::npos;
  // Every line has its fills blank: one compare against a run of blanks, the search only for a fault.
  static constexpr std::array<char, 256> kBlanks = [] {
    std::array<char, 256> b{};
    b.fill(' ');
    return b;
  }();
  for (std::size_t at = sourceSize; at < text.size(); at += kBlanks.size()) {
    const std::size_t n = std::min(kBlanks.size(), text.size() - at);
    if (std::memcmp(text.data() + at, kBlanks.data(), n) != 0) return text.find_first_not_of(' ', at);
  }
  return std::string_view::npos;
}

void copyUpper(std::string_view text, char* out, int width) {
  copyInto(text, out, width);
  for (int i = 0; i < width; ++i)
    if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
}

std::size_t lowerCaseAt(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] >= 'a' && text[i] <= 'z') return i;
  return std::string_view::npos;
}

void formatLot(const legacy::WholeNumber& lot, char* out) {
  char digits[kMaxExactWidth + 3];
  const int n = digitCount(lot.magnitude);
  int at = 0;
  if (lot.negative && lot.magnitude != 0) digits[at++] = '-';
  writeZeroPadded(lot.magnitude, digits + at, n);
  copyInto(std::string_view(digits, static_cast<std::size_t>(at + n)), out, kLotWidth);
}

std::size_t lotFault(std::string_view t) {
  const std::size_t first = !t.empty() && t[0] == '-' ? 1 : 0;  // the first digit's place
  std::size_t i = first;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i;
  const std::size_t n = i - first;
  // No digit: blanks only, or the text starts where a digit should.
  if (n == 0) return t.find_first_not_of(' ') == std::string_view::npos ? std::string_view::npos : 0;
  // No leading zero: a lot of 0 (from one that rounds to it) is the digit 0 alone, and unsigned.
  if (n > 1 && t[first] == '0') return first;
  if (n == 1 && t[first] == '0' && first == 1) return 0;
  return t.find_first_not_of(' ', i);
}

TextNumber textAsNumber(std::string_view text) {
  TextNumber r;
  int significant = 0;  // digits after the leading zeros
  for (char ch : text) {
    if (ch >= '0' && ch <= '9') {
      if (significant == 0 && ch == '0') continue;
      ++significant;
      // Past 38 digits the value saturates: it is already too large for every picture.
      if (significant <= kMaxExactWidth) r.value.magnitude = r.value.magnitude * 10 + static_cast<unsigned>(ch - '0');
      continue;
    }
    switch (ch) {
      // NUL counts as a blank, as in the number columns: DOS programs leave them in texts too.
      case ' ': case '\0': case '.': case '-': case '/': case '(': case ')': case ',':
        break;
      default:
        r.odd = true;
    }
  }
  r.tooLong = significant > 18;
  return r;
}

std::string countText(std::int64_t n) { return std::to_string(n); }

std::string zeroPadded(std::int64_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '0');
  formatZeroPadded(legacy::WholeNumber{value < 0, static_cast<legacy::UInt128>(value < 0 ? -value : value)},
                   out.data(), width);
  return out;
}

}  // namespace generator
