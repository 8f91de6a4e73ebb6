// The appender alone, into a file in the temporary directory: the run's LineAppender (the file
// kept open, one write of 1202 bytes per line) and the one-line GravaLinha (open, seek to the
// end, write and close per line), both with the line's CR LF after it and the target prepared
// once. The file is started over every so often, outside the timing, so that a long measurement
// does not fill the disk.

#include <benchmark/benchmark.h>

#include <array>
#include <filesystem>
#include <string>

#include "bench/bench_files.h"
#include "generator/grava_linha.h"
#include "legacy/file_io.h"

namespace {

constexpr std::int64_t kLinesPerFile = 100000;  // about 120 MB

void BM_GravaLinha(benchmark::State& state) {
  const std::string path = (bench::scratchDir() / "CTB.TXT").string();
  std::filesystem::remove(path);
  generator::EndedLine<1200> line;
  std::array<char, 1200>& text = line;
  text.fill('x');
  const generator::OutputTarget target(path);
  legacy::FileIo& io = legacy::systemFileIo();
  std::int64_t inFile = 0;
  for (auto _ : state) {
    if (inFile == kLinesPerFile) {
      state.PauseTiming();
      std::filesystem::remove(path);
      inFile = 0;
      state.ResumeTiming();
    }
    if (generator::GravaLinha(line, target, io) != generator::kGravaOk) {
      state.SkipWithError("line not written");
      break;
    }
    ++inFile;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 1202);
  std::filesystem::remove(path);
}

void BM_LineAppender(benchmark::State& state) {
  const std::string path = (bench::scratchDir() / "CTB.TXT").string();
  std::filesystem::remove(path);
  generator::EndedLine<1200> line;
  std::array<char, 1200>& text = line;
  text.fill('x');
  generator::LineAppender appender(legacy::systemFileIo());
  appender.reset(generator::OutputTarget(path));
  std::int64_t inFile = 0;
  for (auto _ : state) {
    if (inFile == kLinesPerFile) {
      state.PauseTiming();
      appender.close();
      std::filesystem::remove(path);
      appender.reset(generator::OutputTarget(path));
      inFile = 0;
      state.ResumeTiming();
    }
    if (appender.append(line) != generator::kGravaOk) {
      state.SkipWithError("line not written");
      break;
    }
    ++inFile;
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(state.iterations() * 1202);
  appender.close();
  std::filesystem::remove(path);
}

}  // namespace

BENCHMARK(BM_GravaLinha);
BENCHMARK(BM_LineAppender);
