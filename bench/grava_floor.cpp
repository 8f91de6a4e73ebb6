// grava_floor: the floor of a generation run. Appends N lines of 1200 characters to FILE through
// GravaLinha, one open, seek, write and close each, and nothing else: no table is read and no line
// is built. A run that writes N lines cannot be faster than this.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "generator/grava_linha.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: grava_floor FILE LINES\n");
    return 2;
  }
  const std::string path = argv[1];
  const long long lines = std::atoll(argv[2]);
  std::error_code ec;
  std::filesystem::remove(path, ec);  // the run deletes its CTB.TXT first; so do we

  // One line the size of a journal line, with text, digits and the long blank tail of a real one.
  std::string line(1200, ' ');
  const std::string head = "55031/12/201011101001                                21101003";
  line.replace(0, head.size(), head);
  for (int i = 155; i < 335; ++i) line[static_cast<std::size_t>(i)] = static_cast<char>('A' + i % 26);

  const auto start = std::chrono::steady_clock::now();
  for (long long i = 0; i < lines; ++i) {
    if (generator::GravaLinha(line, path) != generator::kGravaOk) {
      std::fprintf(stderr, "grava_floor: line %lld not written\n", i + 1);
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("lines=%lld\nseconds=%.3f\nlines_per_second=%.0f\n", lines, seconds,
              seconds > 0 ? static_cast<double>(lines) / seconds : 0.0);
  return 0;
}
