#include "legacy/values.h"

#include <limits>

namespace legacy {

namespace {

constexpr UInt128 kMaxU128 = std::numeric_limits<UInt128>::max();

// 10^38 is the largest power of ten an unsigned 128-bit integer holds.
constexpr int kMaxPow10 = 38;

constexpr UInt128 pow10(int n) {
  UInt128 p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

bool isPadding(char c) { return c == ' ' || c == '\0'; }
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
    UInt128 m = digits;
    for (int i = 0; i < exponent && m != 0; ++i) {
      if (m > kMaxU128 / 10) {
        m = kMaxU128;
        break;
      }
      m *= 10;
    }
    w.magnitude = m;
  } else if (-exponent > kMaxPow10) {
    // 10^39 exceeds twice the largest 128-bit value: the result rounds to zero.
    w.magnitude = 0;
  } else {
    const UInt128 p = pow10(-exponent);
    const UInt128 q = digits / p;
    const UInt128 r = digits % p;
    // Halves away from zero: r >= p/2, written without overflow for odd and even p.
    w.magnitude = (r >= p - r) ? q + 1 : q;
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

bool parseNumberColumn(std::string_view raw, Decimal& out) {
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

bool parseDateColumn(std::string_view raw, Date& out) {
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
  if (y < 1 || m < 1 || m > 12 || d < 1 || d > daysInMonth(y, m)) return false;
  out = Date{y, m, d};
  return true;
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
