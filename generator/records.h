#pragma once
// Builders of the integration lines, one per record type, each filling one fixed 1200-column line
// from its layout table (layouts.h). The 520/530/540 records are 080/090/100 with another
// type code: the same builders, with the type passed in.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "generator/company.h"
#include "generator/formats.h"
#include "legacy/tables.h"

namespace generator {

inline constexpr int kLineWidth = 1200;
using Line = std::array<char, kLineWidth>;
inline std::string_view lineView(const Line& line) { return {line.data(), line.size()}; }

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

// Record type codes that share a layout.
inline constexpr std::string_view kType070 = "070";
inline constexpr std::string_view kType080 = "080", kType520 = "520";
inline constexpr std::string_view kType090 = "090", kType530 = "530";
inline constexpr std::string_view kType100 = "100", kType540 = "540";

void build070(Line& line);
void buildHistory(std::string_view type, const legacy::HISDOS& row, Line& line, FieldIssues& issues);
void buildAccount(std::string_view type, const legacy::PLCDOS& row, Line& line, FieldIssues& issues);
void buildStandardEntry(std::string_view type, const legacy::LANDOS& row, Line& line, FieldIssues& issues);
void build500(const QueEmpresa& entry, Line& line, FieldIssues& issues);
void build506(const QueEmpresa& entry, Line& line, FieldIssues& issues);
// lot: the lot text of the journal phase, 15 columns.
void build550(const legacy::DIADOS& row, const legacy::Text<15>& lot, Line& line, FieldIssues& issues);

}  // namespace generator
