/*
 * Turns signed counts of hundredths into text with a decimal comma and optional thousands dots.
 * The constructor fills its buffer from the right end and moves start_ down, so the text runs from
 * start_ to the buffer's end. Both free functions format through it with grouping on.
 */
#include "generator/money.h"

#include <cstdint>
#include <cstring>

#include "generator/formats.h"
#include "legacy/values.h"

namespace generator {

CentsText::CentsText(Cents value, bool grouped) {
  // Written backwards, two digits at a time, with 64-bit divisions wherever the rest fits: only a
  // sum past 184 quadrillion needs 128-bit ones.
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  const bool negative = value < 0;
  // Adding 1 before negating keeps the lowest Cents from overflowing: -100 becomes 99, then 100
  // once unsigned.
  legacy::UInt128 m = negative ? static_cast<legacy::UInt128>(-(value + 1)) + 1 : static_cast<legacy::UInt128>(value);
  // Cuts the lowest digits off m and returns them, so the order of calls sets the order of digits.
  const auto take = [&](unsigned divisor) {
    if (m <= UINT64_MAX) {
      const auto v = static_cast<std::uint64_t>(m);
      m = v / divisor;
      return static_cast<unsigned>(v % divisor);
    }
    const auto r = static_cast<unsigned>(m % divisor);
    m /= divisor;
    return r;
  };
  const auto pair = [&](unsigned v) {
    start_ -= 2;
    std::memcpy(text_ + start_, kPairs + 2 * v, 2);
  };
  pair(take(100));
  text_[--start_] = ',';
  // Groups of three, the highest without its leading zeros ("0,05" keeps the one zero).
  for (;;) {
    const unsigned group = take(1000);
    // Nothing is left above, so this group leads: 5 gives group 0 and one zero.
    if (m == 0) {
      if (group >= 10) pair(group % 100);
      if (group >= 100) text_[--start_] = static_cast<char>('0' + group / 100);
      if (group < 10) text_[--start_] = static_cast<char>('0' + group);
      break;
    }
    // Lower groups keep their zeros: 100000 writes 000, then 1.
    pair(group % 100);
    text_[--start_] = static_cast<char>('0' + group / 100);
    if (grouped) text_[--start_] = '.';
  }
  if (negative) text_[--start_] = '-';
}

std::string formatCents(Cents value) { return std::string(CentsText(value, true)); }

std::optional<std::string> moneyOfColumns(std::string_view columns) {
  const PictureRead read = readZeroPadded(columns, true);
  if (!read.written || read.mark == FormatProblem::Overflow) return std::nullopt;
  const auto m = static_cast<Cents>(read.value.magnitude);
  return std::string(CentsText(read.value.negative ? -m : m, true));
}

}  // namespace generator
