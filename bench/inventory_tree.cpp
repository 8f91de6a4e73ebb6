// The inventory's listing of a tree alone, to set beside a whole run of the same tree: what a run
// and the reconciliation spend looking for the journals the walk does not read. Every company
// directory and each of its subdirectories is listed. With --all-walked each company directory is
// taken for one of the register (the generated trees have a register row for every directory), as
// a run takes it; without, none is, and every journal found is looked at as not read.
//
//   inventory_tree DIR [REPEATS] [--all-walked]   prints the journals not read and the median time in ms

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "generator/inventory.h"
#include "legacy/file_io.h"
#include "legacy/paths.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: inventory_tree DIR [REPEATS]\n");
    return 2;
  }
  const std::string dir = legacy::withTrailingSeparator(argv[1]);
  const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  std::set<std::string> walked;
  if (argc > 3 && std::string(argv[3]) == "--all-walked") {
    std::vector<std::string> names;
    legacy::systemFileIo().list(dir, names);
    for (const std::string& n : names)
      if (n.size() == 8 && n.compare(0, 3, "EMP") == 0) walked.insert(n);
  }
  std::vector<double> ms;
  std::size_t found = 0;
  for (int i = 0; i < repeats; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    found = generator::unwalkedJournals(legacy::systemFileIo(), dir, walked, [](const std::string&) { return false; }).size();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("journals=%zu\nmedian_ms=%.3f\n", found, ms[ms.size() / 2]);
  return 0;
}
