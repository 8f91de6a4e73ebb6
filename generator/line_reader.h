#pragma once
// Reads CTB.TXT back by the layout tables the builders write it with (layouts.h): a line in, its
// record type and every field out, each with its columns, its text and, for a number or a date,
// the value it holds. A line that the importer could not take as it stands is reported with its
// line number, the field and the reason. LineReader streams a file of any size through one fixed
// buffer; readLine reads one line held elsewhere.
//
//   legacy::FileStatus status;
//   auto file = legacy::systemFileIo().open(path, false, status);
//   LineReader reader(*file);
//   ReadLine line;
//   while (reader.next(line)) {
//     for (const LineProblem& p : line.problems()) std::puts(describeProblem(p).c_str());
//     if (const ReadField* amount = line.field("VALOR")) total += amount->number;
//   }
//   if (reader.readFailed()) ...

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/records.h"
#include "legacy/file_io.h"
#include "legacy/values.h"

namespace generator {

// What a field holds once read.
enum class ValueKind : std::uint8_t {
  Fixed,       // a literal, spaces or zeros: the layout's own text, nothing of the tables
  Text,        // a copied text (picture x): the value is `text`, trailing blanks included
  Integer,     // a code under @n0W (type, history code, CEP, account kind, ...): `number`
  Hundredths,  // an amount (@n011, the 550 VALOR columns): `number` in hundredths, may be negative
  Date,        // @d06b holding a date: `date`
  NoDate,      // @d06b holding no date: 10 spaces, or "00/00/0000" in a field of the date rule
};

// One field of a line as read. A field that a problem names has the kind its picture gives but no
// value (number 0, date empty).
struct ReadField {
  const layouts::Field* layout = nullptr;  // first column, width, picture and rule of the field
  std::string_view text;                   // its columns as they stand in the line
  ValueKind kind = ValueKind::Fixed;
  std::int64_t number = 0;  // Integer and Hundredths
  legacy::Date date;        // Date
  // False when the field holds no value: a problem of the line names it, or it holds the writer's
  // overflow mark (mark is then Overflow, and the line is still as the writer writes it).
  bool valid = true;
  // The writer's own mark of a value it could not show as it stands (a loss, listed by losses()):
  // Negative, the value with its sign in a picture that has none ("-0003"; number holds it);
  // Overflow, a value too large for its columns ("#####"; no value).
  FormatProblem mark = FormatProblem::None;

  // The field's name as the layout gives it (CODHIS, VALOR, ...); empty for a fixed field.
  std::string_view name() const { return layout->fill == layouts::Fill::Source ? layout->text : std::string_view{}; }
  int first() const { return layout->first; }
  int last() const { return layout->last(); }
  int width() const { return layout->width; }
};

// Why a line is not one the generator writes.
enum class LineFault : std::uint8_t {
  Width,           // not 1200 characters before its line end
  LineEnd,         // not ended by CR LF (a bare LF, or a last line without any), or a CR inside it
  UnknownType,     // columns 1-3 hold no record type of the file
  NotDigit,        // a number field with a character its picture never writes there
  ImpossibleDate,  // a date field with neither a real DD/MM/YYYY date nor the form of no date
  AmountsDiffer,   // the second amount of a 550 line (columns 125-135) differs from the first (114-124)
  FixedText,       // a literal, spaces or zeros field with other characters
  NegativeZero,    // a signed zero ("-0000000000"): the writer shows a zero without a sign
  Domain,          // a one-digit code other than the values its rule gives (account kind 7)
  Disagrees,       // a one-digit code that the rest of the line contradicts (account kind 1 of an 8-character code)
  TextFill,        // a non-blank character in the blank fill of a copied text, past its source's width
  LowerCase,       // a lower-case letter in a field copied in upper case (ESTAD)
  LotText,         // a lot text that is not a lot number as the journal phase writes it
  // The file's order (LineReader): 070, 080, 090, 100, then per company in ascending code 500, 506,
  // 520, 530, 540, 550.
  NotFirst070,     // the first line is not the 070 line
  Another070,      // a 070 line after the first line
  OutOfOrder,      // a record type after one that the writer writes later (`after`)
  BeforeCompany,   // a company's line (506, 520, 530, 540, 550) before any 500 line
  CompanyOrder,    // a 500 line whose code is not above the previous company's (`otherCode`, `otherLine`)
  OtherCompany,    // a 506 line whose code differs from its 500 line's (`otherCode`, `otherLine`)
  GeneralPlan,     // a 520, 530 or 540 line of a company of general plan (its 500 line, `otherLine`, column 586 is 1)
};

// One problem of a line. Views point into the line as read: valid until the reader's next line.
struct LineProblem {
  std::uint64_t line = 0;                  // line number, from 1
  LineFault fault = LineFault::Width;
  const layouts::Field* field = nullptr;   // the field; nullptr for Width, LineEnd, UnknownType and the order
  int column = 0;                          // first column concerned, from 1 (LineEnd: the CR; Width: 0)
  std::string_view found;                  // what the line holds there (Width: the whole line as read)
  std::uint64_t length = 0;                // Width: the characters found before the line end
  RecordType after = RecordType::k070;     // OutOfOrder: the type of the line before
  std::uint64_t otherLine = 0;             // CompanyOrder, OtherCompany, GeneralPlan: the 500 line concerned
  std::array<char, 5> otherCode{};         // CompanyOrder, OtherCompany: that 500 line's code as it stands
};

// A field that holds the writer's mark of a value it could not show (ReadField::mark): not a fault
// of the line, a loss of the tables' value. Views as in LineProblem.
struct LineLoss {
  std::uint64_t line = 0;
  const layouts::Field* field = nullptr;
  FormatProblem mark = FormatProblem::Negative;
  std::string_view found;  // the field's columns
};

// The operator's sentence for a problem, in Portuguese, naming the line, the columns and the field:
// "Linha 12, colunas 114-124 (VALOR): \"00000-12345\" contém caractere que não é dígito."
std::string describeProblem(const LineProblem& problem);
// The sentence for a loss: "Linha 12, colunas 94-98 (CODHIS): \"-0003\": valor negativo, gravado
// com o sinal \"-\" (perda)."
std::string describeLoss(const LineLoss& loss);

// The largest number of fields of any layout.
inline constexpr std::size_t kMaxFields = [] {
  std::size_t n = 0;
  for (RecordType t : kRecordTypes) n = std::max(n, layouts::layoutOf(t).size());
  return n;
}();

// How much of a line is looked at: everything, or only what gives its values (the type, numbers,
// dates and the line end), for a line already known to be one the generator writes.
enum class LineScrutiny { Whole, ValuesOnly };

// One line as read. Reused from line to line without allocating, but for the problems of an
// invalid line. Everything it shows is valid until the next read into it.
class ReadLine {
 public:
  std::uint64_t number() const { return number_; }  // line number, from 1
  std::string_view text() const { return text_; }   // the line without its line end
  // Whether columns 1-3 hold a record type; type() is meaningful only then.
  bool typeKnown() const { return typeKnown_; }
  RecordType type() const { return type_; }
  // The fields in column order, by the layout of the type (520 by that of 080, ...); empty when
  // the type is unknown or the line is not 1200 characters wide.
  std::span<const ReadField> fields() const { return {fields_.data(), fieldCount_}; }
  // The first field of a name ("VALOR" is the first amount of a 550 line), or nullptr.
  const ReadField* field(std::string_view name) const;
  // The field that holds a column (1..1200), or nullptr.
  const ReadField* fieldAt(int column) const;
  std::span<const LineProblem> problems() const { return problems_; }
  // True when the line is one the generator writes (it may still carry losses).
  bool valid() const { return problems_.empty(); }
  // The fields that hold the writer's marks of values it could not show, in column order.
  std::span<const LineLoss> losses() const { return losses_; }
  // The company a line belongs to: that of the latest 500 line up to and including it. Set by
  // LineReader; a line read alone belongs to none.
  // Its line number, 0 before the first 500 line.
  std::uint64_t companyLine() const { return companyLine_; }
  // Its code (columns 4-8) as it stands, as "00027", "-0007" or "#####"; empty before the first
  // 500 line or when that line is too short to hold one.
  std::string_view companyCode() const { return {companyCode_.data(), companyCodeSize_}; }
  // Its code as a number; -1 before the first 500 line and when that line's code holds no value
  // (not a number, or the writer's overflow mark). Tell a code of -1 apart by companyCode().
  std::int64_t company() const { return company_; }
  // The LineReader's KnownLines said the line is one it knows: its format was not checked again.
  bool known() const { return known_; }

 private:
  friend void readLine(std::string_view text, std::uint64_t number, bool crLf, ReadLine& out, LineScrutiny scrutiny);
  friend class LineReader;
  void addProblem(LineFault fault, const layouts::Field* field, int column, std::string_view found);

  std::uint64_t number_ = 0;
  std::string_view text_;
  bool typeKnown_ = false;
  RecordType type_ = RecordType::k070;
  std::array<ReadField, kMaxFields> fields_{};
  std::size_t fieldCount_ = 0;
  std::vector<LineProblem> problems_;
  std::vector<LineLoss> losses_;
  std::uint64_t length_ = 0;
  std::uint64_t companyLine_ = 0;
  std::array<char, 5> companyCode_{};
  std::size_t companyCodeSize_ = 0;
  std::int64_t company_ = -1;
  bool known_ = false;
};

// Reads one line: `text` without its line end, `crLf` whether CR LF ended it in the file.
void readLine(std::string_view text, std::uint64_t number, bool crLf, ReadLine& out,
              LineScrutiny scrutiny = LineScrutiny::Whole);

// Tells a LineReader which lines it need not check again: the reconciliation knows a line that is,
// byte for byte, the line the tables give, and the generator writes only lines that pass every
// check. Asked once for each line, in order, before the line is read.
class KnownLines {
 public:
  virtual ~KnownLines() = default;
  virtual bool known(std::string_view text, std::uint64_t number) = 0;
};

// Where a LineReader starts: at a file offset, numbering the lines from linesBefore + 1. A reader
// that starts past the beginning does not know the lines before: its order checks hold from its
// first 500 line with a code on.
struct ReadStart {
  std::uint64_t offset = 0;
  std::uint64_t linesBefore = 0;
};

// Streams the lines of a file through one buffer: constant memory whatever the file's size. A
// line longer than the buffer is reported as of the wrong width, with its first characters. Each
// line is also held to the file's order (the LineFault values from NotFirst070 on), and is given
// the company it belongs to.
class LineReader {
 public:
  // known, when given, is asked of each line before it is read (the LineReader does not own it).
  explicit LineReader(legacy::ReadFile& file, std::size_t bufferSize = std::size_t{1} << 20,
                      KnownLines* known = nullptr, ReadStart start = {});
  // Reads the next line into `line`; false at the end of the file (or at the stop) or on a read
  // error.
  bool next(ReadLine& line);
  // Reads no byte at or past `offset`, which should be the start of a line: next() then ends
  // there as at the end of the file, until the stop is moved on by another call.
  void stopAt(std::uint64_t offset);
  // True when the last next() returned false because a read failed, not at the end of the file.
  bool readFailed() const { return failed_; }
  // Lines read so far, with the lines before the start.
  std::uint64_t lines() const { return lines_; }
  // The file offset of the first byte not yet given in a line.
  std::uint64_t offset() const { return offset_ - (end_ - begin_); }

 private:
  bool fill();

  legacy::ReadFile& file_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;  // unread bytes of the buffer
  std::uint64_t offset_ = 0;          // file offset of the buffer's end
  std::uint64_t stop_ = UINT64_MAX;   // no byte at or past it is read
  bool atEnd_ = false;
  bool failed_ = false;
  std::uint64_t lines_ = 0;
  std::string head_;  // the start of a line longer than the buffer
  KnownLines* known_ = nullptr;

  // The file's order so far.
  void checkOrder(ReadLine& line);
  int rank_ = -1;  // the rank of the latest line of a known type (070 is 0, 550 is 9)
  RecordType lastType_ = RecordType::k070;
  // The latest 500 line: the company of the lines after it.
  std::uint64_t companyLine_ = 0;
  std::array<char, 5> companyCode_{};
  std::size_t companyCodeSize_ = 0;
  std::int64_t company_ = -1;
  bool generalPlan_ = false;  // its column 586 is 1: no 520, 530 or 540 lines follow it
  // The ascending order of the codes: Known holds the latest code with a value; HighOverflow, a
  // "#####" after it, which only a code above 99999 gives, so no code with a value may follow.
  enum class CodeOrder : std::uint8_t { None, Known, HighOverflow } codeOrder_ = CodeOrder::None;
  std::int64_t lastCode_ = 0;
  std::uint64_t lastCodeLine_ = 0;
  std::array<char, 5> lastCodeText_{};
};

}  // namespace generator
