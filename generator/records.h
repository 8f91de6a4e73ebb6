#pragma once
// Builders of the integration lines, one per record type, each filling one fixed 1200-column line
// by the rows of its layout table (layouts.h). The 520/530/540 records are 080/090/100 with
// another type code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "generator/company.h"
#include "generator/formats.h"
#include "generator/line.h"
#include "legacy/tables.h"

namespace generator {

// What a field of a line could not show as it stands (a picture's sign or overflow, a text read
// as a number that held odd characters). The run turns each into a warning with its context.
struct FieldIssue {
  enum class Kind { Negative, Overflow, OddText, LineBreak };
  std::string_view field;  // column name of the source field, as CEP or VALOR
  Kind kind;
  std::string value;       // the source value as stored (Windows-1252 bytes)
};
// Issues of one line; every builder clears them before it fills its line. Reused from line to line:
// clear() keeps the storage, so a scan allocates nothing.
using FieldIssues = std::vector<FieldIssue>;
// The issue as a finding of the source row (file, physical record), as the run reports it.
legacy::Finding findingOf(const FieldIssue& issue, const std::string& file, std::uint64_t record);


// The lot text of the journal phase: the lot number of the latest entry with a non-zero lot, in
// plain decimal digits, left-aligned in 15 columns; 15 spaces before the first such entry. An
// entry with lot 0 repeats the latest lot. The run starts it anew for every journal table, so an
// entry never takes the lot of another table.
class JournalLot {
 public:
  void startTable() {
    text_ = legacy::Text<15>();
    lot_ = legacy::Decimal{};
  }
  // The lot of the next entry: its own when not 0, else the latest one.
  void take(const legacy::Decimal& LOTE);
  const legacy::Text<15>& text() const { return text_; }

 private:
  legacy::Text<15> text_;
  legacy::Decimal lot_;  // the lot text_ shows; entries of one lot follow each other

};

void build070(Line& line);
void build080(const legacy::HISDOS& row, Line& line, FieldIssues& issues);
void build090(const legacy::PLCDOS& row, Line& line, FieldIssues& issues);
void build100(const legacy::LANDOS& row, Line& line, FieldIssues& issues);
void build500(const QueEmpresa& entry, Line& line, FieldIssues& issues);
void build506(const QueEmpresa& entry, Line& line, FieldIssues& issues);
void build520(const legacy::HISDOS& row, Line& line, FieldIssues& issues);
void build530(const legacy::PLCDOS& row, Line& line, FieldIssues& issues);
void build540(const legacy::LANDOS& row, Line& line, FieldIssues& issues);
// Takes the entry's lot into `lot` (JournalLot::take), then builds the line with the lot text.
void build550(const legacy::DIADOS& row, JournalLot& lot, Line& line, FieldIssues& issues);
// The same line built in a buffer that a scan reuses from entry to entry: prepare550 writes the
// columns no entry changes (spaces, literals, the type code) once, then build550Prepared writes
// only the entry's fields. Every line equals build550's as long as nothing else writes the buffer
// between the two.
void prepare550(Line& line);
void build550Prepared(const legacy::DIADOS& row, JournalLot& lot, Line& line, FieldIssues& issues);

}  // namespace generator
