// GravaLinha alone: one open, seek to the end, write of 1202 bytes and close per line, into a
// file in the temporary directory. The file is started over every so often, outside the timing,
// so that a long measurement does not fill the disk.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/bench_files.h"
#include "generator/grava_linha.h"

namespace {

constexpr std::int64_t kLinesPerFile = 100000;  // about 120 MB

void BM_GravaLinha(benchmark::State& state) {
  const std::string path = (bench::scratchDir() / "CTB.TXT").string();
  std::filesystem::remove(path);
  const std::string line(1200, 'x');
  std::int64_t inFile = 0;
  for (auto _ : state) {
    if (inFile == kLinesPerFile) {
      state.PauseTiming();
      std::filesystem::remove(path);
      inFile = 0;
      state.ResumeTiming();
    }
    if (generator::GravaLinha(line, path) != generator::kGravaOk) {
      state.SkipWithError("line not written");
      break;
    }
    ++inFile;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 1202);
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_GravaLinha);
