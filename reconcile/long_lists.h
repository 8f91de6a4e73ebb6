#pragma once
// The lists of a reconciliation that grow with CTB.TXT: its line differences and its invalid
// lines. Every entry reaches the spreadsheet; the console and the HTML list the first ones, a
// sample of a bound given, beside the exact counts. The entries are held in memory up to a few
// megabytes and, past that, in a file of this program's own beside the reports, deleted when the
// lists go: memory stays the same whatever the size of the file and however much of it differs.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "legacy/file_io.h"
#include "legacy/streamed_file.h"
#include "reconcile/line_check.h"

namespace reconcile {

// Records of bytes, read back in the order added: in memory, and once they pass memoryBytes in a
// file created at `path` (or at path with ".1", ".2"... before its extension when that name is
// taken: a file that is there is never opened).
class Spool {
 public:
  Spool() = default;
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  // Deletes the file it created.
  ~Spool();
  void spillTo(legacy::FileIo& io, std::string path, std::size_t memoryBytes);
  void add(std::string_view record);
  // No more records: what is held for the file is written and the file closed.
  void close();
  // The first failure of a write or of a read back, or ok.
  const legacy::FileStatus& status() const { return status_; }
  // Where the records went, when they outgrew memory; empty otherwise.
  const std::string& path() const { return path_; }
  // Every record in order, until `each` answers false. False when the file could not be read back.
  bool forEach(const std::function<bool(std::string_view)>& each);

 private:
  void spill();
  legacy::FileIo* io_ = nullptr;
  std::string wanted_, path_;
  std::size_t memoryBytes_ = 0;
  std::string memory_;  // the records not in the file, each after its length (4 bytes)
  legacy::StreamedFile file_;
  bool inFile_ = false;
  legacy::FileStatus status_;
};

struct ListBounds {
  // Entries of each list kept for the console and the HTML.
  std::size_t sample = 1000;
  // Of each list, the bytes held in memory before its entries go to a file.
  std::size_t memoryBytes = std::size_t{1} << 20;
  // With `directory` (ending in its separator): where the files go. None: everything stays in memory.
  legacy::FileIo* io = nullptr;
  std::string directory;
};

class LongLists {
 public:
  explicit LongLists(ListBounds bounds = {});
  const ListBounds& bounds() const { return bounds_; }

  // The line check's side. The latest difference stays open to a run that goes on (one more
  // missing or extra line): the others are final. add gives the new one's number (from 0).
  LineDifference* last() { return pending_ ? &*pending_ : nullptr; }
  std::uint64_t add(LineDifference d);
  // The latest difference is final too: the check has come to the end of CTB.TXT.
  void settle();
  // After the end, what the check finds of the lines named missing at one place and extra at
  // another: the extra line `number` (of `company`) is a line moved or swapped, told by `moved`'s
  // kind, lines, origin and company; the missing line `number` is gone from the list.
  struct Move {
    LineDifference::Kind kind = LineDifference::Kind::Misplaced;
    std::uint64_t line = 0, otherLine = 0;
    std::string source;
    std::uint64_t record = 0;
    std::string company;
  };
  void move(std::uint64_t number, const std::string& company, Move moved);
  void drop(std::uint64_t number, const std::string& company);

  void addInvalid(std::string_view sentence);
  // Both lists are complete: their files are written out.
  void close();

  // Entries, and the lines they speak of (a changed line once however many of its fields changed,
  // every line of a run), by company too.
  std::int64_t differences() const { return differences_; }
  std::int64_t linesThatDiffer() const { return lines_; }
  const std::map<std::string, std::int64_t>& byCompany() const { return byCompany_; }
  std::int64_t invalid() const { return invalid_; }
  // The first entries, at most the sample bound: read back after close().
  std::vector<LineDifference> sampleDifferences();
  const std::vector<std::string>& sampleInvalid() const { return sampleInvalid_; }
  // Every entry in order, after close(); false when they could not be read back (status()).
  bool forEachDifference(const std::function<bool(LineDifference&)>& each);
  bool forEachInvalid(const std::function<bool(std::string_view)>& each);
  // The first failure of either list, with the file it concerns, or ok.
  legacy::FileStatus status() const;
  std::string failedPath() const;

 private:
  void finalize(const LineDifference& d);
  ListBounds bounds_;
  Spool differenceSpool_, invalidSpool_;
  std::optional<LineDifference> pending_;
  std::uint64_t added_ = 0;
  std::int64_t differences_ = 0, lines_ = 0, invalid_ = 0;
  bool previousField_ = false;
  std::uint64_t previousLine_ = 0;
  std::map<std::string, std::int64_t> byCompany_;
  std::unordered_map<std::uint64_t, Move> moved_;
  std::unordered_set<std::uint64_t> dropped_;
  std::vector<std::string> sampleInvalid_;
  std::string record_;  // the latest record written, its buffer kept
};

}  // namespace reconcile
