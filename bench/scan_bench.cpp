// The table scan: a journal table read in physical order with streaming on, as the run reads it,
// with and without decoding the rows; and, for scale, the same file read record by record.

#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench/bench_files.h"
#include "legacy/tables.h"

namespace {

class NullErrors final : public legacy::ErrorReporter {
 public:
  void notice(std::string_view, std::string_view) override {}
  void fatal(std::string_view, std::string_view) override {}
  void runError(std::string_view, std::string_view) override {}
};

class NullWarnings final : public legacy::WarningReporter {
 public:
  void finding(const legacy::Finding&) override {}
};

void setCounters(benchmark::State& state, std::int64_t rows, std::uint64_t bytes) {
  state.SetItemsProcessed(state.iterations() * rows);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

// The driver alone: rows delivered, nothing decoded.
void BM_ScanRaw(benchmark::State& state, bool streaming) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string path = bench::journalFile(rows).string();
  const auto bytes = std::filesystem::file_size(path);
  NullWarnings warnings;
  std::int64_t delivered = 0;
  for (auto _ : state) {
    legacy::FileStatus status;
    auto file = legacy::DbfFile::open(legacy::systemFileIo(), path, false, status);
    if (!file) {
      state.SkipWithError("cannot open the journal table");
      return;
    }
    file->setStreaming(streaming);
    file->rewind();
    delivered = 0;
    while (file->next(&warnings)) ++delivered;
    benchmark::DoNotOptimize(delivered);
  }
  if (delivered != static_cast<std::int64_t>(rows)) state.SkipWithError("rows missing");
  setCounters(state, delivered, bytes);
}

// The table layer as the journal phase drives it: counted open, streaming on, clear, rewind,
// next until false with every declared column decoded into DIADOS.
void BM_ScanDecoded(benchmark::State& state) {
  const auto rows = static_cast<std::uint64_t>(state.range(0));
  const std::string path = bench::journalFile(rows).string();
  const auto bytes = std::filesystem::file_size(path);
  NullErrors errors;
  NullWarnings warnings;
  std::int64_t delivered = 0;
  for (auto _ : state) {
    legacy::Table<legacy::DIADOS> table(legacy::systemFileIo());
    table.setWarningReporter(&warnings);
    table.bind(path);
    if (!table.open(errors)) {
      state.SkipWithError("cannot open the journal table");
      return;
    }
    table.streamOn();
    table.clear();
    table.rewind();
    delivered = 0;
    while (table.next()) {
      benchmark::DoNotOptimize(table.row().VALOR);
      ++delivered;
    }
    table.streamOff();
    table.close();
  }
  if (delivered != static_cast<std::int64_t>(rows)) state.SkipWithError("rows missing");
  setCounters(state, delivered, bytes);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ScanRaw, streaming, true)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ScanRaw, record_by_record, false)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanDecoded)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
