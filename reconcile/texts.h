#pragma once
// The money and the times as the reports write them. Amounts are exact integers of hundredths
// (centavos), wide enough for any sum of a register's entries.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace reconcile {

__extension__ typedef __int128 Cents;

// A time as the report shows it: "18/12/2026 21:05:03", local time.
std::string localTimeText(std::chrono::system_clock::time_point when);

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

}  // namespace reconcile
