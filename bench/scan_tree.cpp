// scan_tree: reads every table of a legacy directory the way a generation run reads it (counted
// open, streaming on, clear, rewind, next until false, decoding each row into its record), and
// nothing else. Set beside `cat` of the same files, it shows what the table layer costs over the
// bare reading of the bytes. With --raw the rows are only delivered, not decoded.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/tables.h"

namespace {

// Sends all three kinds of message to stderr in one form, so that stdout carries only the
// key=value result.
class StderrErrors final : public legacy::ErrorReporter {
 public:
  void notice(std::string_view title, std::string_view text) override { print(title, text); }
  void fatal(std::string_view title, std::string_view text) override { print(title, text); }
  void runError(std::string_view title, std::string_view text) override { print(title, text); }

 private:
  static void print(std::string_view title, std::string_view text) {
    // A string_view need not end in a null character, so the length is passed as the precision,
    // which printf expects as an int.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
                 text.data());
  }
};

// Counts the findings instead of printing them, so that output does not weigh on the timing. One
// instance serves all tables and gives a single total.
class CountingWarnings final : public legacy::WarningReporter {
 public:
  void finding(const legacy::Finding&) override { ++count; }
  long long count = 0;
};

// Reads through the driver without the table layer, so no row is decoded. A failed open is told
// only by the false result, and rows is added to, not reset.
bool scanRaw(const std::string& path, legacy::WarningReporter& warnings, unsigned long long& rows) {
  legacy::FileStatus status;
  auto file = legacy::DbfFile::open(legacy::systemFileIo(), path, false, status);
  if (!file) return false;
  file->setStreaming(true);
  file->rewind();
  while (file->next(&warnings)) ++rows;
  return true;
}

// Rec decides which columns are decoded and plays no part in a raw scan. The rows are added to the
// caller's running total, and false means that the table could not be opened.
template <class Rec>
bool scan(const std::string& path, bool raw, legacy::ErrorReporter& errors, legacy::WarningReporter& warnings,
          unsigned long long& rows) {
  if (raw) return scanRaw(path, warnings, rows);
  legacy::Table<Rec> table(legacy::systemFileIo());
  table.setWarningReporter(&warnings);
  table.bind(path);
  if (!table.open(errors)) return false;
  // Streaming is switched on before rewind() so that it is in force from the first record read.
  table.streamOn();
  table.clear();
  table.rewind();
  while (table.next()) ++rows;
  table.streamOff();
  table.close();
  return true;
}

}  // namespace

// Returns 2 without a directory, 1 at the first table that cannot be read and 0 otherwise. If
// several directories are given, the last one counts.
int main(int argc, char** argv) {
  bool raw = false;
  std::string root;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--raw") == 0) raw = true;
    else root = argv[i];
  }
  if (root.empty()) {
    std::fprintf(stderr, "usage: scan_tree [--raw] DIR\n");
    return 2;
  }

  // The list is gathered before the clock starts, so the walk is not timed. The extension is
  // compared exactly: DIARIO.DBF is taken, diario.dbf is not.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
    if (entry.is_regular_file() && entry.path().extension() == ".DBF") files.push_back(entry.path());
  // Directory iteration has no fixed order; sorting makes repeated runs read the files in the same
  // sequence.
  std::sort(files.begin(), files.end());

  StderrErrors errors;
  CountingWarnings warnings;
  unsigned long long rows = 0, bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& file : files) {
    const std::string name = file.filename().string();
    const std::string path = file.string();
    bool ok = false;
    // The file name selects the record type. A table with any other name is passed over and adds
    // neither rows nor bytes.
    if (name == "EMPRESAS.DBF") ok = scan<legacy::EMPDOS>(path, raw, errors, warnings, rows);
    else if (name == "HISTOR.DBF") ok = scan<legacy::HISDOS>(path, raw, errors, warnings, rows);
    else if (name == "PLCONTAS.DBF") ok = scan<legacy::PLCDOS>(path, raw, errors, warnings, rows);
    else if (name == "LANPAD.DBF") ok = scan<legacy::LANDOS>(path, raw, errors, warnings, rows);
    else if (name == "DIARIO.DBF") ok = scan<legacy::DIADOS>(path, raw, errors, warnings, rows);
    else continue;
    if (!ok) {
      std::fprintf(stderr, "scan_tree: cannot read %s\n", path.c_str());
      return 1;
    }
    bytes += std::filesystem::file_size(file);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("files=%zu\nrows=%llu\nbytes=%llu\nwarnings=%lld\nseconds=%.3f\n", files.size(), rows, bytes,
              warnings.count, seconds);
  return 0;
}
