// Fuzzes the line check where CTB.TXT and the tables part: the tables' lines are drawn from a few
// texts, so that lines repeat, and CTB.TXT is made of them with lines dropped, changed, repeated,
// added and swapped. Whatever the two sides, every line is accounted for: the tables' lines less
// the file's lines are the missing lines less the extra and repeated ones; every line named is a
// line of the file (or the place one past its end); a field named changed differs; and where the
// file only lacks lines of the tables, nothing but missing lines is named.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "generator/line_reader.h"
#include "generator/records.h"
#include "reconcile/line_check.h"
#include "reconcile/long_lists.h"

namespace {

// A line of one of the types the check knows, its first columns from a few values.
std::string drawLine(FuzzedDataProvider& in) {
  static const char* const kTypes[] = {"080", "090", "500", "520", "550", "550", "550"};
  std::string t = kTypes[in.ConsumeIntegralInRange<int>(0, 6)];
  t += std::to_string(10000 + in.ConsumeIntegralInRange<int>(0, 40));
  t.resize(generator::kLineWidth, ' ');
  if (in.ConsumeBool()) t[in.ConsumeIntegralInRange<std::size_t>(8, generator::kLineWidth - 1)] = 'x';
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::vector<std::string> tables;
  const std::size_t count = in.ConsumeIntegralInRange<std::size_t>(0, 600);
  for (std::size_t k = 0; k < count && in.remaining_bytes() > 0; ++k) tables.push_back(drawLine(in));

  std::vector<std::string> file;
  bool onlyDropped = true;
  for (std::size_t k = 0; k < tables.size(); ++k) {
    switch (in.ConsumeIntegralInRange<int>(0, 15)) {
      case 0: break;  // dropped
      case 1: {       // changed
        std::string t = tables[k];
        t[in.ConsumeIntegralInRange<std::size_t>(3, generator::kLineWidth - 1)] = 'Q';
        file.push_back(t);
        onlyDropped = onlyDropped && t == tables[k];
        break;
      }
      case 2:  // repeated
        file.push_back(tables[k]);
        file.push_back(tables[k]);
        onlyDropped = false;
        break;
      case 3:  // a line added before it
        file.push_back(drawLine(in));
        file.push_back(tables[k]);
        onlyDropped = false;
        break;
      case 4:  // swapped with the next
        if (k + 1 < tables.size()) {
          file.push_back(tables[k + 1]);
          file.push_back(tables[k]);
          onlyDropped = onlyDropped && tables[k] == tables[k + 1];
          ++k;
          break;
        }
        [[fallthrough]];
      default: file.push_back(tables[k]);
    }
  }

  // The tables' lines in one segment or split in two, as several readers give them.
  reconcile::ExpectedLines expected;
  const std::size_t split = in.ConsumeIntegralInRange<std::size_t>(0, tables.size());
  for (const auto& [from, to] : {std::pair{std::size_t{0}, split}, std::pair{split, tables.size()}}) {
    reconcile::ExpectedLines::Segment& segment = expected.addSegment();
    for (std::size_t k = from; k < to; ++k) {
      std::copy(tables[k].begin(), tables[k].end(), segment.slot().begin());
      segment.push(1, k + 1);
    }
    segment.finish();
  }
  expected.noMoreSegments();

  reconcile::ListBounds everything;
  everything.sample = SIZE_MAX;
  reconcile::LongLists lists(everything);
  reconcile::LineCheck check(expected, lists);
  generator::ReadLine line;
  for (std::size_t k = 0; k < file.size(); ++k) {
    generator::readLine(file[k], k + 1, true, line);
    check.fileLine(line);
  }
  check.finish(file.size());
  lists.close();
  const std::vector<reconcile::LineDifference> found = lists.sampleDifferences();
  FUZZ_CHECK(static_cast<std::int64_t>(found.size()) == lists.differences());

  using K = reconcile::LineDifference::Kind;
  long missing = 0, extra = 0;
  for (const reconcile::LineDifference& d : found) {
    FUZZ_CHECK(d.line >= 1 && d.line <= file.size() + 1);
    FUZZ_CHECK(d.count >= 1);
    if (d.kind == K::Missing) missing += static_cast<long>(d.count);
    if (d.kind == K::Extra || d.kind == K::Duplicated) extra += static_cast<long>(d.count);
    if (d.kind == K::Field) FUZZ_CHECK(d.fileValue != d.tablesValue);
    if (d.kind == K::Swapped) FUZZ_CHECK(d.otherLine == d.line + 1 && d.otherLine <= file.size());
    if (onlyDropped) FUZZ_CHECK(d.kind == K::Missing);
  }
  FUZZ_CHECK(static_cast<long>(tables.size()) - static_cast<long>(file.size()) == missing - extra);
  if (file == tables) FUZZ_CHECK(found.empty());
  return 0;
}
