#pragma once
// The line-by-line half of the reconciliation: every line of CTB.TXT set against the line the
// tables give now, built by the run's own builders. The tables' lines come from several readers
// at once, each a stretch of the file's order; the check takes them in that order, so memory stays
// a few blocks of lines whatever the size of the file.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "generator/line_reader.h"
#include "generator/records.h"

namespace reconcile {

class LongLists;

// A line of CTB.TXT that is not the line the tables give, or a line found on one side only.
struct LineDifference {
  enum class Kind : std::uint8_t {
    Field,       // the line is there, a field of it holds another value
    Missing,     // the tables give the line; CTB.TXT does not have it
    Extra,       // CTB.TXT has a line the tables do not give
    Duplicated,  // an extra line that repeats the line before it
    Misplaced,   // the line is in CTB.TXT, at another place than the tables put it (moved)
    Swapped,     // the line and the one after it (otherLine) stand in each other's place
  };
  Kind kind = Kind::Field;
  // The line of CTB.TXT concerned. Missing: the line of CTB.TXT that stands where it belongs (one
  // past the last line when it belongs at the end). Misplaced: where it is in CTB.TXT.
  std::uint64_t line = 0;
  // Misplaced: the line of CTB.TXT before which the tables put it. Swapped: the other line.
  std::uint64_t otherLine = 0;
  std::uint64_t count = 1;      // Missing and Extra: consecutive lines of one run of the same kind
  std::string type;             // record type, columns 1-3 ("550")
  std::string company;          // columns 4-8 of the company's 500 line; empty for the general lines
  std::string field;            // Field: the field's name
  int first = 0, last = 0;      // Field: its columns
  std::string fileValue;        // Field: the columns in CTB.TXT; otherwise the line's start (UTF-8)
  std::string tablesValue;      // Field: the columns the tables give
  std::string source;           // the table the tables' line comes from (empty for the 070 line)
  std::uint64_t record = 0;     // its record there (the first of a run)
  // Why, where it can be known (a table written after CTB.TXT), as a sentence; empty otherwise.
  std::string cause;
};

// Where a line of the tables comes from: its table (a name of ExpectedLines::sourceName) and record.
struct ExpectedLine {
  generator::Line text;
  std::uint32_t source = 0;  // 0: no table (the fixed 070 line)
  std::uint64_t record = 0;
  // The columns that every 550 line has alike are in `text` (generator::prepare550): the last line
  // built in this place was a 550 line, and the next one need only write its entry's fields.
  bool holds550 = false;
};

// The tables' lines in file order, written by several readers at once: each reader writes one
// segment, segments are read in the order they were added. A segment holds at most a few blocks,
// so a reader that is ahead waits for the check to catch up.
class ExpectedLines {
 public:
  class Segment {
   public:
    // Where the next line is built: the builders write it in place, with no copy.
    generator::Line& slot();
    // The same place, for a 550 line built by generator::build550Prepared: its constant columns
    // are in place. Blocks go round (the check gives back the ones it has read), so a place
    // nearly always held a 550 line already.
    generator::Line& slot550();
    // The line built in slot() is the segment's next line.
    void push(std::uint32_t source, std::uint64_t record);
    // No more lines in this segment; also done when the writer goes away.
    void finish();

   private:
    friend class ExpectedLines;
    // Lines left as they are until built: a block is not cleared first.
    struct Block {
      std::unique_ptr<ExpectedLine[]> lines;
      std::size_t size = 0;
    };
    ExpectedLine& place();
    ExpectedLines* owner_ = nullptr;
    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<Block> blocks_;
    Block filling_;
    bool done_ = false;
  };

  ExpectedLines();
  // The next segment, after every segment added before it.
  Segment& addSegment();
  // Every segment has been added.
  void noMoreSegments();
  // The next line, in file order, valid until the next call; nullptr when every segment is done.
  const ExpectedLine* next();
  // The line next() gave before the last one it gave (after a nullptr, the last one it gave), or
  // nullptr; valid until the next call of next().
  const ExpectedLine* lineBefore() const { return before_; }

  // Table names, one number each, for the lines of many rows.
  std::uint32_t sourceId(const std::string& name);
  std::string sourceName(std::uint32_t id);

 private:
  std::mutex lock_;
  std::condition_variable added_;
  std::deque<Segment> segments_;
  bool complete_ = false;
  std::size_t reading_ = 0;  // the segment being read
  Segment::Block current_;
  std::size_t at_ = 0;
  const ExpectedLine* last_ = nullptr;    // the last line given
  const ExpectedLine* before_ = nullptr;  // the one before it
  ExpectedLine kept_;                     // the last line of a block given back
  std::mutex namesLock_;
  std::vector<std::string> names_;
  // Blocks read, for the segments to fill again: no more of them than were ever in flight.
  std::mutex spareLock_;
  std::vector<std::unique_ptr<ExpectedLine[]>> spare_;
  std::unique_ptr<ExpectedLine[]> takeSpare();
  void giveBack(std::unique_ptr<ExpectedLine[]> lines);
};

// Sets the lines of CTB.TXT, in order, against the tables' lines. Equal lines pass at the cost of
// a comparison. Where they part, both sides are held in a window of at most kWindow lines each
// and paired by a diff anchored on the lines that stand once on each side (alignment.h): a line
// that matches its table line is never named; what lies between matches is a changed field, a
// line missing, an extra or a repeated line; a line missing at one place and extra at another is
// a line moved, or two lines swapped.
//
// Given to the LineReader of CTB.TXT as its KnownLines, it sets each line against the tables' line
// before the line is read, so that a line equal to it (nearly all of them) is not checked field by
// field a second time.
class LineCheck : public generator::KnownLines {
 public:
  // Lines held on each side where the two part, at most: about 10 MB a side.
  static constexpr std::size_t kWindow = 8192;

  // The differences go to `out` as they are found. `window`: lines held on each side where they
  // part (smaller in tests, to show a gap wider than it).
  LineCheck(ExpectedLines& expected, LongLists& out, std::size_t window = kWindow);
  // The next line of CTB.TXT, as the line reader gives it (a line the reader was told is known
  // was checked then), with the reader's sentence for its first problem when it has one.
  void fileLine(const generator::ReadLine& line, std::string problem = {});
  // The problems of the lines given, in line order, as far as their lines are settled, since the
  // last call. A line that is the tables' line is out of the file's order only because lines
  // around it are missing or extra, and those are named: its order problem is left out.
  std::vector<std::string> takeProblems();
  // The next line of CTB.TXT, before it is read: true when it is the next line of the tables.
  bool known(std::string_view text, std::uint64_t number) override;
  // The end of CTB.TXT: what the tables still give is missing.
  void finish(std::uint64_t linesRead);
  // Takes the tables' lines without setting them against anything (CTB.TXT could not be read).
  void drain();

 private:
  struct Pending {
    std::string text;      // the line as the tables or CTB.TXT hold it
    std::uint64_t number;  // file side: its line number
    std::uint32_t source;  // tables' side: its table and record
    std::uint64_t record;
    std::string company;   // the company it belongs to
    std::size_t hash;
    std::string problem;   // file side: the reader's sentence for its first problem, if any
    bool orderOnly;        // every problem it has is one of the file's order
  };

  // The common case: the next line of the tables is `text`. Otherwise that line waits in expected_.
  bool takeMatch(std::string_view text);
  void pushExpected(const ExpectedLine& e);
  void popExpected();
  bool topUpExpected(std::size_t n);
  // The latest file line held, set against the tables' window: lines that stand once in it and
  // follow each other in both sides mean the two sides have met again.
  void watchForMeeting(std::size_t fileIndex);
  void resolve(bool atEnd);
  // Where a line stands in the file's order, as far as its company and record type tell: the
  // general lines first, then each company by ascending code, its groups in the order they are
  // written, and within the 550 group the journals from the latest year down, an entry taken to be
  // of its date's year. None for a line of no record type the file has, or an entry of no date.
  struct Order {
    std::string company;
    int rank;
    int yearsBack = 0;  // 550: 9999 less the entry's year
    auto operator<=>(const Order&) const = default;
  };
  static std::optional<Order> orderOf(const Pending& p);
  // With CTB.TXT's window full and no meeting in sight, a side whose first line stands earlier in
  // the file's order than the other side's is behind: its lines up to the other's place are named
  // missing or extra, however many, and the two sides can meet again past a gap wider than the
  // windows. False when neither side is behind.
  bool skipBehind();
  void reindex();
  // Pairs the two windows and names what differs, up to the last pair of equal lines (or, when
  // `all`, every line of CTB.TXT held); what follows waits for more lines.
  void alignWindows(bool all);
  bool sameRecord(const Pending& tables, const Pending& file) const;
  void emitChanged(const Pending& tables, const Pending& file);
  void emitMissing(const Pending& tables, std::uint64_t before);
  void emitExtra(const Pending& file, const std::string& previous);
  void pairMisplaced();
  std::string company(std::string_view text, bool tablesSide);

  ExpectedLines& source_;
  LongLists& out_;
  std::uint64_t lastAdded_ = 0;  // the number of the latest difference given to out_
  const std::size_t window_;
  std::deque<Pending> expected_, file_;
  bool sourceDone_ = false;
  std::string tablesCompany_, fileCompany_;
  // The 500 line of CTB.TXT that fileCompany_ comes from, and whether it is known to be the
  // tables' line.
  std::uint64_t fileCompanyLine_ = 0;
  bool fileCompanyMatched_ = true;
  // The line of CTB.TXT before the current one, for a repeated line. After a line equal to the
  // tables' line it is that line, still held by source_: it is copied only when it is needed.
  std::string previousFileLine_;
  bool previousIsTablesLine_ = false;
  std::uint64_t nextFileLine_ = 1;
  // The tables' window by the hash of each line: how often it stands there and where (counted
  // from the first line ever held, expectedBase_ being the place of expected_.front()).
  struct Place {
    std::uint32_t count;
    std::uint64_t at;
  };
  std::unordered_map<std::size_t, Place> places_;
  std::uint64_t expectedBase_ = 0;
  // The run of file lines, latest first, that follow lines standing once in the tables' window.
  std::uint64_t runEnd_ = 0;
  std::size_t runLength_ = 0;
  std::size_t alignAt_ = 0;  // file_ size at which the windows are paired; 0: no meeting seen
  // Lines on one side only, by content, to find the lines moved at the end: the difference's
  // number in out_, and what a line moved takes from the missing one.
  struct Single {
    std::size_t hash;
    std::uint64_t difference;
    std::uint64_t line;
    std::uint64_t record;
    std::uint32_t source;
    bool alone;           // a run of one line
    std::string company;
  };
  std::vector<Single> missing_, extra_;
  std::vector<std::string> problems_;
  // The line's problem is named unless the line is the tables' line and out of order only.
  void settle(Pending& file, bool tablesLine);
};

}  // namespace reconcile
