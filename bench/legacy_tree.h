#pragma once
// Synthetic legacy trees for the benchmarks: a dBase III writer that streams records straight to
// disk in large blocks, and the generator of a whole root directory (register, general tables,
// own charts, journals by year) that is the same byte for byte for the same seed and size.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/dbf.h"
#include "legacy/tables.h"

namespace bench {

// Writes one table with the declared columns of `decl`, in the layout a created table gets: the
// header, the records as they are added (flag ' '), then the end-of-file marker. The record count
// in the header is patched by finish(), so callers need not know it up front.
class DbfWriter {
 public:
  DbfWriter(const std::filesystem::path& file, const legacy::TableDecl& decl);
  ~DbfWriter();
  DbfWriter(const DbfWriter&) = delete;
  DbfWriter& operator=(const DbfWriter&) = delete;

  // Starts a record, all blanks; fill it with the set* calls, column by declared index.
  void begin();
  void setText(int column, std::string_view text);       // left-aligned, cut at the width
  void setNumber(int column, std::int64_t scaled);        // scaled by 10^decimals, right-aligned
  void setDate(int column, int year, int month, int day); // YYYYMMDD
  void end();

  // Writes the marker and the final count; the size of the file in bytes.
  std::uint64_t finish();
  std::uint32_t records() const { return count_; }

 private:
  void flush();

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::vector<legacy::DbfColumn> columns_;
  std::vector<int> offsets_;  // of each column, counted from the flag byte
  int recordLength_ = 0;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  char* record_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint64_t bytes_ = 0;
  bool finished_ = false;
};

// The header bytes of a table with these columns and this record count, as our writer lays them out.
std::string dbfHeader(const std::vector<legacy::DbfColumn>& columns, std::uint32_t records);

struct TreeOptions {
  std::uint64_t seed = 1;
  std::uint64_t journalLines = 100000;
  int companies = 0;  // 0: chosen from the journal size
};

// What a generated tree holds, and the lines a run over it writes.
struct TreeSummary {
  int companies = 0;
  int ownCharts = 0;        // companies of plan type "I" (each has its own chart)
  int representatives = 0;  // companies that get a 506 line
  std::uint64_t journalLines = 0;
  int journalTables = 0;
  std::uint64_t dbfFiles = 0;
  std::uint64_t dbfBytes = 0;
  std::uint64_t expectedLines = 0;  // lines of CTB.TXT
};

// Companies a tree of this journal size gets when none are asked for: enough that the register and
// the per-company phases are exercised, growing slowly with the journals.
int defaultCompanies(std::uint64_t journalLines);

// Writes the tree into `root` (created if missing; existing table files are replaced).
TreeSummary makeLegacyTree(const std::filesystem::path& root, const TreeOptions& options);

// A deterministic generator, the same on every platform and library (unlike the std distributions).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed ^ 0x9E3779B97F4A7C15ull) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, n).
  std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
  int between(int lo, int hi) { return lo + static_cast<int>(below(static_cast<std::uint64_t>(hi - lo + 1))); }
  bool chance(int percent) { return below(100) < static_cast<std::uint64_t>(percent); }

 private:
  std::uint64_t state_;
};

// A journal row of the kind the generated journals hold, for the builder benchmarks.
legacy::DIADOS sampleJournalRow(Rng& rng);

// One journal table of `rows` entries over a general chart, for the scan benchmarks; its size in bytes.
std::uint64_t writeJournalTable(const std::filesystem::path& file, std::uint64_t seed, std::uint64_t rows);

}  // namespace bench
