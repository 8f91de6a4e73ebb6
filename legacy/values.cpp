#include "legacy/values.h"

#include <bit>
#include <cstring>
#include <limits>

namespace legacy {

namespace {

constexpr UInt128 kMaxU128 = std::numeric_limits<UInt128>::max();

// 10^38 is the largest power of ten an unsigned 128-bit integer holds.
constexpr int kMaxPow10 = 38;

// 10^n for n up to kMaxPow10, and the largest value that can be multiplied by it within 128 bits.
struct Powers {
  UInt128 pow10[kMaxPow10 + 1];
  UInt128 maxFactor[kMaxPow10 + 1];
};
constexpr Powers kPowers = [] {
  Powers t{};
  UInt128 p = 1;
  for (int n = 0; n <= kMaxPow10; ++n) {
    t.pow10[n] = p;
    t.maxFactor[n] = kMaxU128 / p;
    if (n < kMaxPow10) p *= 10;
  }
  return t;
}();

// A blank or a NUL: (c | 0x20) is 0x20 for these two bytes only.
bool isPadding(char c) { return (static_cast<unsigned char>(c) | 0x20u) == 0x20u; }

constexpr std::uint64_t kBlanks8 = 0x2020202020202020u;

// The 8 bytes at p as one word, with a nonzero byte wherever a byte is neither blank nor NUL.
std::uint64_t nonPadding8(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return (w | kBlanks8) ^ kBlanks8;
}

// How many blanks and NULs open the n bytes at p. Number columns are right-aligned: most of a wide
// column is blanks, taken here a word at a time.
std::size_t leadingPadding(const char* p, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n >= 8) {
      std::size_t i = 0;
      for (; i + 8 <= n; i += 8) {
        if (const std::uint64_t x = nonPadding8(p + i)) return i + static_cast<std::size_t>(std::countr_zero(x)) / 8;
      }
      // The last word overlaps the one before; its bytes before i are padding already.
      if (i < n) {
        if (const std::uint64_t x = nonPadding8(p + n - 8)) {
          return n - 8 + static_cast<std::size_t>(std::countr_zero(x)) / 8;
        }
      }
      return n;
    }
    if (n >= 4) {
      // Two words of four, the second overlapping the first: the narrow codes and counters.
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      if (const std::uint32_t x = (w | 0x20202020u) ^ 0x20202020u) return static_cast<std::size_t>(std::countr_zero(x)) / 8;
      std::memcpy(&w, p + n - 4, 4);
      if (const std::uint32_t x = (w | 0x20202020u) ^ 0x20202020u) {
        return n - 4 + static_cast<std::size_t>(std::countr_zero(x)) / 8;
      }
      return n;
    }
  }
  std::size_t i = 0;
  while (i < n && isPadding(p[i])) ++i;
  return i;
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeapYear(y) ? 29 : kDays[m - 1];
}

int digitsValue(std::string_view s) {
  int v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

}  // namespace

bool isCalendarDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month);
}

Decimal Decimal::fromInteger(std::int64_t v) {
  Decimal d;
  d.negative = v < 0;
  // Through unsigned arithmetic so that INT64_MIN keeps its magnitude.
  const std::uint64_t magnitude = d.negative ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  d.digits = magnitude;
  return d;
}

WholeNumber Decimal::rounded(int shift) const {
  WholeNumber w;
  const int exponent = shift - scale;
  if (exponent >= 0) {
    // A value too large for 128 bits saturates: every picture will find it too wide.
    if (exponent == 0 || digits == 0) {
      w.magnitude = digits;
    } else if (exponent > kMaxPow10 || digits > kPowers.maxFactor[exponent]) {
      w.magnitude = kMaxU128;
    } else {
      w.magnitude = digits * kPowers.pow10[exponent];
    }
  } else if (-exponent > kMaxPow10) {
    // 10^39 exceeds twice the largest 128-bit value: the result rounds to zero.
    w.magnitude = 0;
  } else {
    const UInt128 p = kPowers.pow10[-exponent];
    // Halves away from zero: r >= p/2, written without overflow for odd and even p.
    if (digits <= std::numeric_limits<std::uint64_t>::max() && p <= std::numeric_limits<std::uint64_t>::max()) {
      // The usual case, in 64-bit division.
      const auto d64 = static_cast<std::uint64_t>(digits), p64 = static_cast<std::uint64_t>(p);
      const std::uint64_t q = d64 / p64, r = d64 % p64;
      w.magnitude = (r >= p64 - r) ? q + 1 : q;
    } else {
      const UInt128 q = digits / p;
      const UInt128 r = digits % p;
      w.magnitude = (r >= p - r) ? q + 1 : q;
    }
  }
  w.negative = negative && w.magnitude != 0;
  return w;
}

namespace {

// Any width: digits gathered in 128 bits, with a test for overflow at every digit.
bool parseWideNumber(std::string_view raw, Decimal& out) {
  out = Decimal{};
  std::size_t b = 0, e = raw.size();
  while (b < e && isPadding(raw[b])) ++b;
  while (e > b && isPadding(raw[e - 1])) --e;
  std::string_view s = raw.substr(b, e - b);
  if (s.empty() || s == ".") return true;

  bool negative = false;
  std::size_t i = 0;
  if (s[0] == '+' || s[0] == '-') {
    negative = s[0] == '-';
    ++i;
  }
  Decimal d;
  bool anyDigit = false;
  bool point = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(c)) return false;
    const unsigned v = static_cast<unsigned>(c - '0');
    if (d.digits > (kMaxU128 - v) / 10) return false;
    d.digits = d.digits * 10 + v;
    if (point) ++d.scale;
    anyDigit = true;
  }
  if (!anyDigit) return false;  // a sign without digits, "-."
  d.negative = negative && d.digits != 0;
  out = d;
  return true;
}

}  // namespace

bool parseNumberColumnByBytes(std::string_view raw, Decimal& out) {
  // Every row of every table passes its number columns through here. Up to 19 digits fit in 64
  // bits whatever they are, and no column of the legacy tables is wider: that case needs neither
  // 128-bit arithmetic nor an overflow test per digit. Wider texts take the general way.
  const char* p = raw.data();
  std::size_t b = 0, e = raw.size();
  while (b < e && isPadding(p[b])) ++b;
  while (e > b && isPadding(p[e - 1])) --e;
  out = Decimal{};
  if (b == e || (e - b == 1 && p[b] == '.')) return true;
  bool negative = false;
  if (p[b] == '+' || p[b] == '-') {
    negative = p[b] == '-';
    ++b;
  }
  if (e - b > 19) return parseWideNumber(raw, out);
  std::uint64_t digits = 0;
  int scale = 0;
  bool point = false;
  bool anyDigit = false;
  for (std::size_t i = b; i < e; ++i) {
    const char c = p[i];
    if (c == '.' && !point) {
      point = true;
      continue;
    }
    if (!isDigit(c)) return false;
    digits = digits * 10 + static_cast<unsigned>(c - '0');
    scale += point ? 1 : 0;
    anyDigit = true;
  }
  if (!anyDigit) return false;  // a sign without digits, "-."
  out.digits = digits;
  out.scale = scale;
  out.negative = negative && digits != 0;
  return true;
}

bool parseDateColumnByBytes(std::string_view raw, Date& out) {
  out = Date{};
  bool onlyEmpty = true;
  for (char c : raw) {
    if (c != ' ' && c != '0' && c != '\0') {
      onlyEmpty = false;
      break;
    }
  }
  if (onlyEmpty) return true;
  if (raw.size() != 8) return false;
  for (char c : raw) {
    if (!isDigit(c)) return false;
  }
  const int y = digitsValue(raw.substr(0, 4));
  const int m = digitsValue(raw.substr(4, 2));
  const int d = digitsValue(raw.substr(6, 2));
  if (!isCalendarDate(y, m, d)) return false;
  out = Date{y, m, d};
  return true;
}

bool parseNumberColumn(std::string_view raw, Decimal& out) {
  // Every number column of every row comes here. The usual shape: blanks, an optional sign, up to
  // 19 digits with at most one point among them, then nothing or padding. Anything else (a lone
  // point, a sign alone, wider values, a stray byte) is left to the byte-by-byte reading.
  const char* p = raw.data();
  const std::size_t n = raw.size();
  std::size_t b = leadingPadding(p, n);
  if (b == n) {
    out = Decimal{};
    return true;
  }
  std::size_t e = n;
  while (isPadding(p[e - 1])) --e;  // stops at p[b] at the latest, which is no padding
  bool negative = false;
  if (p[b] == '-' || p[b] == '+') {
    negative = p[b] == '-';
    ++b;
  }
  if (e - b <= 19) {
    std::uint64_t digits = 0;
    std::size_t point = e;  // e: no point
    std::size_t i = b;
    for (; i < e; ++i) {
      const unsigned v = static_cast<unsigned>(static_cast<unsigned char>(p[i])) - unsigned{'0'};
      if (v < 10) {
        digits = digits * 10 + v;
        continue;
      }
      if (p[i] != '.' || point != e) break;
      point = i;
    }
    const std::size_t digitCount = (e - b) - (point != e ? 1 : 0);
    if (i == e && digitCount > 0) {
      out = Decimal{negative && digits != 0, digits, point == e ? 0 : static_cast<int>(e - point - 1)};
      return true;
    }
  }
  return parseNumberColumnByBytes(raw, out);
}

bool parseDateColumn(std::string_view raw, Date& out) {
  // A stored date is eight digits, or eight blanks where there is none; anything else is left to
  // the byte-by-byte reading.
  if (raw.size() == 8) {
    std::uint64_t w;
    std::memcpy(&w, raw.data(), 8);
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0u, kZeros = 0x3030303030303030u, kSix = 0x0606060606060606u;
    // Every byte 0x30..0x3F, and still 0x3_ after adding 6 (so 0x30..0x39); no carry crosses bytes.
    if ((w & kHigh) == kZeros && ((w + kSix) & kHigh) == kZeros) {
      const char* s = raw.data();
      const int y = digitsValue(raw.substr(0, 4));
      const int m = (s[4] - '0') * 10 + (s[5] - '0');
      const int d = (s[6] - '0') * 10 + (s[7] - '0');
      out = Date{};
      if (w == kZeros) return true;  // "00000000": no date
      if (!isCalendarDate(y, m, d)) return false;
      out = Date{y, m, d};
      return true;
    }
    if (w == kBlanks8) {
      out = Date{};
      return true;
    }
  }
  return parseDateColumnByBytes(raw, out);
}

std::string Decimal::text() const {
  std::string out;
  UInt128 v = digits;
  do {
    out.insert(out.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  if (scale > 0) {
    while (out.size() <= static_cast<std::size_t>(scale)) out.insert(out.begin(), '0');
    out.insert(out.end() - scale, '.');
  }
  if (negative && !isZero()) out.insert(out.begin(), '-');
  return out;
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
  const bool aNeg = a.negative && !a.isZero();
  const bool bNeg = b.negative && !b.isZero();
  if (aNeg != bNeg) return aNeg ? -1 : 1;
  UInt128 x = a.digits, y = b.digits;
  // Align the scales; digits of a column never come near the limits of 128 bits.
  for (int s = a.scale; s < b.scale; ++s) x *= 10;
  for (int s = b.scale; s < a.scale; ++s) y *= 10;
  const int magnitude = x < y ? -1 : (x > y ? 1 : 0);
  return aNeg ? -magnitude : magnitude;
}

}  // namespace legacy
