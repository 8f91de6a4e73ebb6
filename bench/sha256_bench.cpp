// The fingerprint's hash alone, a megabyte at a time as the report's readers feed it.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "reconcile/sha256.h"

namespace {

void BM_Sha256(benchmark::State& state) {
  std::vector<char> block(std::size_t{1} << 20);
  std::uint32_t seed = 1;
  for (char& c : block) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 24);
  for (auto _ : state) {
    reconcile::Sha256 hash;
    for (int i = 0; i < 64; ++i) hash.update(block.data(), block.size());
    benchmark::DoNotOptimize(hash.hex());
  }
  state.SetBytesProcessed(state.iterations() * 64 * static_cast<std::int64_t>(block.size()));
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond);

}  // namespace
