#pragma once
// The money and the times as the reports write them.

#include <chrono>
#include <string>

#include "generator/money.h"

namespace reconcile {

// Money is the generator's (generator/money.h): one formatter for every text that shows an amount.
using generator::Cents;
using generator::CentsText;
using generator::formatCents;

// A time as the report shows it: "18/12/2026 21:05:03", local time.
std::string localTimeText(std::chrono::system_clock::time_point when);

}  // namespace reconcile
