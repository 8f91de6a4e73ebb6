// make_legacy_tree: writes a synthetic legacy directory for the benchmarks, the same bytes for the
// same seed and size. Prints what it wrote as key=value lines (the run script reads them).

#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <exception>
#include <map>
#include <string>

#include "bench/legacy_tree.h"

// Returns 0 once the tree is written and 1 if writing it throws. Bad arguments and --help leave
// through CLI11_PARSE before anything is written.
int main(int argc, char** argv) {
  CLI::App app{"Writes a synthetic legacy directory (EMPRESAS, HISTOR, PLCONTAS, LANPAD, DIARIO and the\n"
               "company and journal-year directories) for the benchmarks.",
               "make_legacy_tree"};
  std::string root;
  std::string scale = "medium";
  std::uint64_t seed = 1;
  std::uint64_t journalLines = 0;
  int companies = 0;
  app.add_option("DIR", root, "Root directory to write (created if missing)")->required();
  app.add_option("--seed", seed, "Seed of the content")->capture_default_str();
  // The names accepted here must stay the same as the keys of kScales, because at() throws on a
  // name it lacks. The size given for huge is 1,250,000 lines of 1202 bytes, 1,502,500,000 in all.
  app.add_option("--scale", scale, "small (10,000 journal lines), medium (100,000), large (1,000,000) or huge (1,250,000: a CTB.TXT of 1.5 GB)")
      ->check(CLI::IsMember({"small", "medium", "large", "huge"}))
      ->capture_default_str();
  app.add_option("--journal-lines", journalLines, "Journal lines in all; overrides --scale");
  app.add_option("--companies", companies, "Companies in the register (default: from the journal size)");
  CLI11_PARSE(app, argc, argv);

  static const std::map<std::string, std::uint64_t> kScales{
      {"small", 10000}, {"medium", 100000}, {"large", 1000000}, {"huge", 1250000}};
  bench::TreeOptions options;
  options.seed = seed;
  options.journalLines = journalLines > 0 ? journalLines : kScales.at(scale);
  options.companies = companies;

  try {
    // The steady clock is not moved by changes to the system time. The interval covers only the
    // writing of the tree, not the parsing of the arguments.
    const auto start = std::chrono::steady_clock::now();
    const bench::TreeSummary s = bench::makeLegacyTree(root, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This is reached only when the whole tree has been written, so a failed run leaves no partial
    // summary on stdout. The casts make the 64-bit counts match %llu on platforms where
    // std::uint64_t is another type.
    std::printf("companies=%d\nown_charts=%d\nrepresentatives=%d\njournal_tables=%d\njournal_lines=%llu\n"
                "dbf_files=%llu\ndbf_bytes=%llu\nexpected_lines=%llu\nseconds=%.3f\n",
                s.companies, s.ownCharts, s.representatives, s.journalTables,
                static_cast<unsigned long long>(s.journalLines), static_cast<unsigned long long>(s.dbfFiles),
                static_cast<unsigned long long>(s.dbfBytes), static_cast<unsigned long long>(s.expectedLines),
                seconds);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_legacy_tree: %s\n", e.what());
    return 1;
  }
  return 0;
}
