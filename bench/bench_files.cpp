/*
 * Creates the benchmarks' scratch directory and journal tables on first request and keeps their
 * paths in function-local statics.
 */
#include "bench/bench_files.h"

#include <unistd.h>

#include <cstdint>
#include <map>
#include <system_error>

#include "bench/legacy_tree.h"

namespace bench {

namespace {

struct Scratch {
  Scratch() {
    path = std::filesystem::temp_directory_path() / ("ctb_bench." + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
  }
  ~Scratch() {
    // The error_code overload keeps a failed removal from throwing out of a destructor during
    // program exit.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::filesystem::path path;
};

}  // namespace

const std::filesystem::path& scratchDir() {
  static Scratch scratch;
  return scratch.path;
}

const std::filesystem::path& journalFile(std::uint64_t rows) {
  static std::map<std::uint64_t, std::filesystem::path> files;
  auto it = files.find(rows);
  if (it == files.end()) {
    std::filesystem::path file = scratchDir() / ("DIARIO_" + std::to_string(rows) + ".DBF");
    writeJournalTable(file, 7, rows);
    // Map nodes stay put, so references returned earlier remain valid when another size is added.
    it = files.emplace(rows, std::move(file)).first;
  }
  return it->second;
}

}  // namespace bench
