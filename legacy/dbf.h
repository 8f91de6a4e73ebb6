#pragma once
// Our dBase III file driver, in place of the platform's: reads any dBase III table generically
// from its own header (columns, widths, types) in physical order, and creates empty tables.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/file_io.h"
#include "legacy/reporter.h"

namespace legacy {

// One column of a table, as its header describes it (or as we declare it when creating one).
struct DbfColumn {
  std::string name;  // upper case as stored; at most 10 characters
  char type = 'C';   // C, N, D, L, M, F, ...
  int width = 0;
  int decimals = 0;
  int offset = 0;    // position in the record, after the deletion flag (so the first column has 1)
};

// The driver's own error numbers, shown in parentheses after its texts (like errno after a system text).
inline constexpr int kDbfErrorBadHeader = 90;      // not a dBase table we can read
inline constexpr int kDbfErrorMissingColumn = 91;  // a declared column the table lacks

// An open dBase table read in physical order. The header's count is how many records the table
// holds, as dBase reads it: records past it are not read. Records flagged '*' are skipped; reading
// stops at the end of the records counted, at the end of the whole records the file holds, or at
// an end-of-file marker (0x1A) where a record's flag should be, whichever comes first. Such a
// marker ends the data only when what follows it does not read as records at their places (see
// markerEndsData); otherwise it is a damaged flag, and the record is delivered with a warning.
// Records counted but not delivered, and live records past the count, are told by lostRecords().
class DbfFile {
 public:
  // Opens a table. On failure, nullptr with the file layer's status as it came (NotFound,
  // AccessDenied, ...), or the driver's own refusal: NotATable, or RecordLimit for a writable open
  // of a full table. Either way `text` is the operator's %ErrorText: what failed, a blank, its
  // number in parentheses.
  static std::unique_ptr<DbfFile> open(FileIo& io, const std::string& path, bool writable, FileStatus& status);
  ~DbfFile();

  const std::string& path() const { return path_; }
  int version() const { return version_; }
  // The header's language-driver byte (offset 29): the code page a program declared for the texts,
  // 0 when it declared none, as most DOS programs did.
  int languageDriver() const { return languageDriver_; }
  const std::vector<DbfColumn>& columns() const { return columns_; }
  // Index of the column with that name (case-insensitive), or -1.
  int findColumn(std::string_view name) const;
  int recordLength() const { return recordLength_; }
  // The record count of the header, deleted records included.
  std::uint32_t count() const { return headerCount_; }
  // Whole records the file holds after the header, as far as its size goes.
  std::uint64_t recordsInFile() const { return recordsInFile_; }
  // What the header check found odd but readable (count against file size), for the log.
  const std::vector<Finding>& headerWarnings() const { return headerWarnings_; }

  void rewind();
  // Positions the table before the record of index `record` (from 0), as rewind does before the
  // first: next() then reads on from there.
  void seek(std::uint64_t record);
  // Reads the next live record. On true, record() points at its bytes (flag byte first) and
  // recordNumber() gives its physical number from 1. False at the end and on any read error.
  bool next(WarningReporter* reporter);
  const char* record() const { return current_; }
  std::uint64_t recordNumber() const { return position_; }
  bool readFailed() const { return readFailed_; }
  // Deleted records passed over since the rewind.
  std::uint64_t deletedRecords() const { return deleted_; }
  // After a scan that reached the end (next() false, readFailed() false): the records counted that
  // were not delivered (a true end marker, a file that ends before them) and the live records the
  // file holds past the count, as one RecordsNotRead finding; empty when none was lost. Deleted
  // records are never a loss.
  const std::vector<Finding>& lostRecords() const { return lost_; }

  // With deleted records delivered too (their flag '*' at record()[0]), for a look at what a
  // table held once; off by default, as every read of the books has it.
  void setDeliverDeleted(bool on) { deliverDeleted_ = on; }

  // Streaming reads the file in large blocks; otherwise each record is read on its own. Either way
  // the records that came with the header (one read of its first 4.5 KiB) are taken from there by a
  // scan begun at the open, without a rewind or a seek: those read the file anew.
  void setStreaming(bool on);
  // At most this many records per block when streaming (0: as many as the block holds), for a
  // reader that takes a few rows at each of many places.
  void setBlockRecords(std::uint64_t records) { blockRecords_ = records; }

  // Creates a new, empty dBase III table (version 0x03, no records) with these columns.
  static FileStatus create(FileIo& io, const std::string& path, const std::vector<DbfColumn>& columns);
  // The bytes of such a table, with the given records (each without its flag byte, exactly
  // recordLength-1 bytes) following the header; for tests and sample data.
  static std::string image(const std::vector<DbfColumn>& columns, const std::vector<std::string>& records,
                           int version = 0x03, bool endMarker = true);

 private:
  DbfFile() = default;
  bool fill(std::uint64_t recordIndex);
  // Whether the 0x1A at the flag of record `index` (from 0) ends the data.
  bool markerEndsData(std::uint64_t index);
  // Whether `rec` reads as a record where it stands: its number and date columns readable, and
  // its flag one of a record unless `anyFlag`.
  bool readsAsRecord(const char* rec, bool anyFlag) const;
  // Fills lost_ once the scan has ended at `endIndex` (the records before it were delivered or deleted).
  void countLost(std::uint64_t endIndex);

  std::string path_;
  std::unique_ptr<ReadFile> file_;
  int version_ = 0;
  int languageDriver_ = 0;
  std::vector<DbfColumn> columns_;
  int headerLength_ = 0;
  int recordLength_ = 0;
  std::uint32_t headerCount_ = 0;
  std::uint64_t recordsInFile_ = 0;
  std::uint64_t limit_ = 0;  // records next() may deliver at most
  std::vector<Finding> headerWarnings_;
  std::uint64_t extraBytes_ = 0;  // bytes past the whole records, a last 0x1A left out
  std::vector<Finding> lost_;
  bool lostCounted_ = false;

  bool streaming_ = false;
  bool deliverDeleted_ = false;
  std::uint64_t deleted_ = 0;
  std::uint64_t blockRecords_ = 0;
  std::unique_ptr<char[]> buffer_;    // one record, or a block of them when streaming
  std::size_t bufferBytes_ = 0;
  bool headBlock_ = false;            // buffer_ holds the records read with the header
  std::uint64_t bufferFirst_ = 0;     // index of the first record in buffer_
  std::uint64_t bufferRecords_ = 0;   // records held in buffer_
  std::uint64_t position_ = 0;        // records consumed so far (the current one's number)
  const char* current_ = nullptr;
  bool readFailed_ = false;
  bool ended_ = false;
};

}  // namespace legacy
