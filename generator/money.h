#pragma once
// Money as the accountant writes it, "1.234.567,89", for every text that shows an amount: the
// reconciliation's reports and the line reader's sentences about CTB.TXT's amount columns.
// Amounts are exact integers of hundredths (centavos), wide enough for any sum of a register's
// entries.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "generator/layouts.h"

namespace generator {

__extension__ typedef __int128 Cents;

// 1234567.89 as the accountant writes it: "1.234.567,89"; negative with a leading '-'.
std::string formatCents(Cents value);

// The same text held in place, without the dots when not `grouped` (a spreadsheet reads
// "1234567,89" as a number): the reports write a few million amounts, and this one allocates
// nothing. Views of it last as long as it does.
class CentsText {
 public:
  CentsText(Cents value, bool grouped);
  operator std::string_view() const { return {text_ + start_, sizeof text_ - start_}; }

 private:
  char text_[56];  // the longest amount, 39 digits with their dots and the sign, fits
  std::size_t start_ = sizeof text_;
};

// An amount column of CTB.TXT ("00000014742", "-0000014742") as money with its sign ("147,42",
// "-147,42"); nothing when the text is not an amount the generator writes (a letter, the
// overflow mark, a zero with a sign).
std::optional<std::string> moneyOfColumns(std::string_view columns);

// Whether a field of `layout` holds an amount in hundredths, itself or as the repetition of one.
// Inline: the line reader asks it of every field of every line.
inline bool holdsHundredths(std::span<const layouts::Field> layout, const layouts::Field& f) {
  using layouts::RuleKind;
  if (f.rule.kind == RuleKind::Hundredths) return true;
  if (f.rule.kind != RuleKind::SameAs) return false;
  const layouts::Field* repeated = layouts::fieldAt(layout, f.rule.sameAs);
  return repeated != nullptr && repeated->rule.kind == RuleKind::Hundredths;
}

}  // namespace generator
