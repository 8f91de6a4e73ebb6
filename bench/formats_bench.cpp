// The field formats one at a time, and the column parsers that feed them.

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "generator/formats.h"
#include "legacy/values.h"

namespace {

// Sets one item per iteration, so the rate reported is calls per second. It has to follow the
// loop, when the iteration count is complete.
void finish(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

void BM_FormatZeroPadded(benchmark::State& state) {
  const int width = static_cast<int>(state.range(0));
  // Eight digits against the widths 5, 11 and 14 registered below: the first cannot hold them all,
  // the others leave 3 and 6 positions over.
  const legacy::WholeNumber value{false, 12345678};
  std::array<char, 32> out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator::formatZeroPadded(value, out.data(), width));
    benchmark::DoNotOptimize(out);
  }
  finish(state);
}

void BM_FormatSpacePadded(benchmark::State& state) {
  const legacy::WholeNumber value{false, 417};
  std::array<char, 8> out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(generator::formatSpacePadded(value, out.data(), 5));
    benchmark::DoNotOptimize(out);
  }
  finish(state);
}

void BM_FormatDate(benchmark::State& state) {
  const legacy::Date date{2009, 11, 30};
  std::array<char, generator::kDateWidth> out;
  for (auto _ : state) {
    generator::formatDate(date, out.data());
    benchmark::DoNotOptimize(out);
  }
  finish(state);
}

void BM_CopyInto(benchmark::State& state) {
  const auto width = static_cast<int>(state.range(0));
  // Two thirds of the width, in whole numbers: 26 characters for 40 and 170 for 255, so the text
  // never fills the field and a remainder is left.
  const std::string text(static_cast<std::size_t>(width) * 2 / 3, 'X');
  std::vector<char> out(static_cast<std::size_t>(width));
  for (auto _ : state) {
    generator::copyInto(text, out.data(), width);
    benchmark::DoNotOptimize(out.data());
  }
  finish(state);
}

void BM_TextAsNumber(benchmark::State& state) {
  // The hyphen in the middle makes this a text that is not digits throughout.
  const std::string text = "14015-100";
  for (auto _ : state) benchmark::DoNotOptimize(generator::textAsNumber(text));
  finish(state);
}

void BM_CountText(benchmark::State& state) {
  // The argument changes with each call, so the result cannot be computed once and reused; it
  // starts at six digits.
  std::int64_t n = 123456;
  for (auto _ : state) benchmark::DoNotOptimize(generator::countText(n++));
  finish(state);
}

// The amount of a journal line: VALOR in hundredths, rounded.
void BM_DecimalRounded(benchmark::State& state) {
  // The scale is already the 2 asked for, so no digit has to be dropped.
  const legacy::Decimal value{false, 123456, 2};
  for (auto _ : state) benchmark::DoNotOptimize(value.rounded(2));
  finish(state);
}

void BM_ParseNumberColumn(benchmark::State& state) {
  const std::string raw = "        1234.56";  // N 15,2 as stored
  // Declared outside the loop and reused; passing it to DoNotOptimize as well as the result keeps
  // the parsed value from being optimised away.
  legacy::Decimal out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(legacy::parseNumberColumn(raw, out));
    benchmark::DoNotOptimize(out);
  }
  finish(state);
}

void BM_ParseDateColumn(benchmark::State& state) {
  const std::string raw = "20091130";
  legacy::Date out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(legacy::parseDateColumn(raw, out));
    benchmark::DoNotOptimize(out);
  }
  finish(state);
}

}  // namespace

BENCHMARK(BM_FormatZeroPadded)->Arg(5)->Arg(11)->Arg(14);
BENCHMARK(BM_FormatSpacePadded);
BENCHMARK(BM_FormatDate);
BENCHMARK(BM_CopyInto)->Arg(40)->Arg(255);
BENCHMARK(BM_TextAsNumber);
BENCHMARK(BM_CountText);
BENCHMARK(BM_DecimalRounded);
BENCHMARK(BM_ParseNumberColumn);
BENCHMARK(BM_ParseDateColumn);
