// Money as every text shows it: sums of any size, and CTB.TXT's amount columns read back.
#include "generator/money.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "legacy/values.h"

namespace {

using generator::Cents;

TEST(Money, AmountsAsTheAccountantWritesThem) {
  const std::vector<std::pair<Cents, std::string>> cases = {
      {0, "0,00"},          {5, "0,05"},           {100, "1,00"},
      {-100, "-1,00"},      {100000, "1.000,00"},  {123456789, "1.234.567,89"},
      {-99999999999, "-999.999.999,99"},
      {99, "0,99"},         {1000, "10,00"},       {99999, "999,99"},
      {100000000, "1.000.000,00"},
      // Sums past 64 bits, and the edge where the 64-bit digits take over.
      {INT64_MIN, "-92.233.720.368.547.758,08"},
      {static_cast<Cents>(UINT64_MAX), "184.467.440.737.095.516,15"},
      {static_cast<Cents>(UINT64_MAX) + 1, "184.467.440.737.095.516,16"},
      {-(static_cast<Cents>(1) << 70), "-11.805.916.207.174.113.034,24"},
      {-static_cast<Cents>((static_cast<legacy::UInt128>(1) << 127) - 1) - 1,
       "-1.701.411.834.604.692.317.316.873.037.158.841.057,28"},
  };
  for (const auto& [cents, text] : cases) {
    EXPECT_EQ(generator::formatCents(cents), text);
    // The spreadsheet's form: the same digits without the grouping dots.
    std::string plain = text;
    plain.erase(std::remove(plain.begin(), plain.end(), '.'), plain.end());
    EXPECT_EQ(std::string_view(generator::CentsText(cents, false)), plain);
  }
}

// An amount column as it stands in CTB.TXT, as money with its sign; a text that is no amount the
// generator writes is none.
TEST(Money, AnAmountColumnIsMoneyWithItsSign) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {"00000014742", "147,42"},
      {"-0000014742", "-147,42"},
      {"00000000005", "0,05"},
      {"00000000000", "0,00"},
      {"99999999999", "999.999.999,99"},
      {"-9999999999", "-99.999.999,99"},
      {"00000123457", "1.234,57"},
      {"###########", std::nullopt},  // the overflow mark: no value
      {"0000001474X", std::nullopt},
      {"-0000000000", std::nullopt},  // a zero with a sign is never written
      {"       1474", std::nullopt},
  };
  for (const auto& [columns, money] : cases) EXPECT_EQ(generator::moneyOfColumns(columns), money) << columns;
}

}  // namespace
