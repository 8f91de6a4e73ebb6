#pragma once
// What a read (or the run over it) found odd and read past, as data: the kind, the file, the
// record, the column and the value. The sentence the operator reads is written in one place,
// describe(); tests look at the finding, not at words.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace legacy {

struct Finding {
  enum class Kind {
    // A record of a table, while it is read.
    BadNumber,       // a number column that is not a number: read as 0
    BadDate,         // a date column that is not a date: read as no date
    LostCharacters,  // text bytes without a Windows-1252 equivalent (detail: those bytes): '?'
    TextCut,         // a text that goes on past its declared width (counts: that width): cut
    DeletionFlag,    // a deletion flag that is neither blank nor '*' (detail: the flag): read as live
    // A table's header, once per file and run.
    CountMismatch,   // counts: the header's count, the whole records in the file, bytes beyond, the most read
    WideColumn,      // counts: the column's width in the file, the declared width
    WideDateColumn,  // counts: the same, for a date column: the date is read from its first 8
    // A table's records that the read did not deliver, once per file and run, after a scan that
    // reached its end. counts: (why, first, last, lost) for each stretch, why a RecordsWhy; lost
    // leaves out the deleted ones.
    RecordsNotRead,
    // A journal in a company directory that the walk does not visit (detail: why, a JournalWhy;
    // value: the directory or code the reason names). counts: the header's count, the live
    // records (the loss), the deleted ones.
    UnreadJournal,
    // A field of a line being built, and the company register.
    FieldNegative,   // written with its sign
    FieldOverflow,   // does not fit its columns: written as #
    FieldOddText,    // a text read as a number held other characters: only the digits are read
    FieldLineBreak,  // a text held CR or LF: written as a space
    // A later register row of a company code already loaded (counts: the row kept): not written.
    DuplicateCode,   // with other data than the row kept
    DuplicateCopy,   // the same data as the row kept
    CodeTooLarge,    // a company code that names no directory (negative or over five digits)
    // The company code of a 500 log line (value: as read; detail: as shown) that its picture
    // shows with a sign or as "#": the log only, no loss.
    LogCode,
  };
  // Why a stretch of a table's records was not read (RecordsNotRead).
  enum RecordsWhy : std::uint64_t {
    EndMarker = 1,  // an end-of-file mark where a flag should be, and no records at their places after it
    FileEnds = 2,   // the header counts them, the file ends before them
    PastCount = 3,  // whole records the file holds past the header's count
  };
  // Why the walk does not visit a journal (UnreadJournal).
  enum class JournalWhy : char {
    CompanyDirectory = 'c',  // in the company directory itself, not in a year's
    OtherDirectory = 'y',    // in a subdirectory that is not one of the years read (value: its name)
    NoRegisterRow = 'n',     // no register row of the code (value: the code)
    DeletedRow = 'd',        // the code's register rows are all deleted (value: the code)
    CaseTwin = 't',          // another file of the same name but for the case is the one read
  };
  Kind kind;
  std::string file;
  std::uint64_t record = 0;  // physical record number from 1; 0 for the header
  std::string column;        // column (or field) name; empty when the finding is not about one
  std::string value;         // the value as the log shows it (UTF-8, controls escaped)
  std::string detail;        // raw bytes the kind names (LostCharacters, DeletionFlag)
  std::vector<std::uint64_t> counts;
  bool operator==(const Finding&) const = default;
};

// The operator's sentence for a finding (UTF-8, Portuguese), without the "Aviso: " of the log.
std::string describe(const Finding& finding);
// For the two kinds about whole records (RecordsNotRead, UnreadJournal): which were not read and
// why, without the file, as the sentence says it.
std::string whyNotRead(const Finding& finding);

// What a finding costs CTB.TXT. A loss is something of the tables that does not reach the file as
// the tables hold it; the other findings are read past without changing what is written.
enum class Loss {
  None,
  Overflow,       // a value that does not fit its columns, written as "#"
  Negative,       // a negative value written with a sign its picture has no place for
  NumberAsZero,   // a number column that is no number
  DateAsMissing,  // a date column that is no date
  TextCut,        // a text longer than its declared column
  Character,      // a character written as '?'
  CompanyTables,  // a company code that names no directory: its own chart and journals are not read
  CompanyRow,     // a register row of a repeated code, with data of its own: not written
  Records,        // records a table counts or holds that the read did not deliver, one each
  UnreadJournal,  // live records of a journal where the walk does not look, one each
};
inline constexpr std::size_t kLossKinds = static_cast<std::size_t>(Loss::UnreadJournal) + 1;

Loss lossOf(Finding::Kind kind);
// How many losses the finding is: its records for the two kinds about whole records, else 1 (0
// when it is no loss).
std::int64_t lossCount(const Finding& finding);
// The kind's name in the summaries, capitalised, without the count (UTF-8, Portuguese); empty for None.
std::string_view lossLabel(Loss loss);

// How many losses of each kind a run (or a reading of its tables) met.
class LossCount {
 public:
  void add(const Finding& finding) { add(lossOf(finding.kind), lossCount(finding)); }
  void add(Loss loss, std::int64_t n = 1) { counts_[static_cast<std::size_t>(loss)] += n; }
  std::int64_t of(Loss loss) const { return counts_[static_cast<std::size_t>(loss)]; }
  // All losses, None left out.
  std::int64_t total() const;
  bool operator==(const LossCount&) const = default;

 private:
  std::array<std::int64_t, kLossKinds> counts_{};
};

// The summary every front end shows at the end of a run: a headline with the total, then one line
// "label: count" per kind that occurred. Empty when there was no loss.
std::vector<std::string> lossSummary(const LossCount& losses);

}  // namespace legacy
