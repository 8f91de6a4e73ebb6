#pragma once
// The columns where both sides of the reconciliation read a line's company, date, accounts and
// amount.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "generator/layouts.h"

namespace reconcile {

// Where a field of a layout stands, found by its name (the first field of that name): the columns
// come from the same tables the builders fill, never from a second copy of them.
struct Columns {
  std::size_t offset;
  std::size_t width;
};
constexpr Columns columnsOf(std::span<const generator::layouts::Field> layout, std::string_view name) {
  for (const auto& f : layout)
    if (f.fill == generator::layouts::Fill::Source && f.text == name)
      return {static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.width)};
  return {0, 0};
}
// The place of that field among the layout's fields, as ReadLine::fields() lists them.
constexpr std::size_t fieldIndexOf(std::span<const generator::layouts::Field> layout, std::string_view name) {
  for (std::size_t i = 0; i < layout.size(); ++i)
    if (layout[i].fill == generator::layouts::Fill::Source && layout[i].text == name) return i;
  return layout.size();
}
inline constexpr Columns kCompanyCode = columnsOf(generator::layouts::k500, "CODEMP");
inline constexpr Columns kCompanyName = columnsOf(generator::layouts::k500, "RAZAO");
inline constexpr Columns kEntryDate = columnsOf(generator::layouts::k550, "DTALAN");
inline constexpr Columns kDebit = columnsOf(generator::layouts::k550, "CTADEB");
inline constexpr Columns kCredit = columnsOf(generator::layouts::k550, "CTACRE");
inline constexpr std::string_view kAmountName = "VALOR";
inline constexpr Columns kAmount = columnsOf(generator::layouts::k550, kAmountName);
inline constexpr std::size_t kEntryDateField = fieldIndexOf(generator::layouts::k550, "DTALAN");
inline constexpr std::size_t kAmountField = fieldIndexOf(generator::layouts::k550, kAmountName);
static_assert(kEntryDateField < generator::layouts::k550.size() && kAmountField < generator::layouts::k550.size());
static_assert(kCompanyCode.width == 5 && kCompanyName.width == 40 && kEntryDate.width == 10 && kDebit.width == 40 &&
              kCredit.width == 40 && kAmount.width == 11);

inline std::string_view at(std::string_view line, Columns c) { return line.substr(c.offset, c.width); }

// Eight blanks at a time: an account code is short in its 40 columns, and both sides trim two of
// them for every entry.
inline std::string_view trimRight(std::string_view s) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  std::size_t n = s.size();
  for (std::uint64_t word; n >= 8; n -= 8) {
    std::memcpy(&word, s.data() + n - 8, 8);
    if (word != kBlanks) break;
  }
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

}  // namespace reconcile
