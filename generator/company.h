#pragma once
// An entry of the in-memory company register LOC:QUE_EMPRESA: the company row without SIGNAT.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "legacy/findings.h"
#include "legacy/tables.h"
#include "legacy/values.h"

namespace generator {

struct QueEmpresa {
  legacy::Decimal CODEMP;
  legacy::Text<40> RAZAO;
  legacy::Text<11> CPF;
  legacy::Text<14> CGC;
  legacy::Text<18> INSEST;
  legacy::Text<40> ENDER;
  legacy::Text<20> BAIRR;
  legacy::Text<20> CIDAD;
  legacy::Text<2> ESTAD;
  legacy::Text<8> CEP;
  legacy::Text<4> DDD;
  legacy::Text<8> FONE1;
  legacy::Text<8> FONE2;
  legacy::Text<8> FAX;
  legacy::Text<1> PLANO;
  legacy::Text<30> REPRES;
  legacy::Text<30> CARGO;
  legacy::Text<30> DOCUM;
  legacy::Text<30> DOCU1;
  legacy::Decimal CTRSOC;
  legacy::Date DINIAT;
  legacy::Text<40> REGNA;
  legacy::Text<40> SOBNU;
  legacy::Date DTAREG;
  bool operator==(const QueEmpresa&) const = default;
};

// Copies the 24 like-named fields of a company row into an entry.
QueEmpresa entryFromRow(const legacy::EMPDOS& row);

// A code given twice is one company: register rows whose codes round to the same whole number
// (what names the directory and fills the 500 line) are the same company, and only the first in
// physical order is written, so an import does not double its books. Rows are given in physical
// order; `position` is whatever the caller finds the row by.
class FirstOfCode {
 public:
  // Nothing for the first row of its code (then remembered with `position`); for a later one,
  // the position given with the first.
  std::optional<std::size_t> add(const QueEmpresa& entry, std::size_t position);

 private:
  std::map<std::pair<bool, legacy::UInt128>, std::size_t> first_;
};

// The finding for a later row of a code (`row`, `later`) that is left out in favour of the first
// (`keptRow`, `kept`): a copy loses nothing, other data are a loss.
legacy::Finding duplicateCodeFinding(const std::string& file, const QueEmpresa& kept, std::uint64_t keptRow,
                                     const QueEmpresa& later, std::uint64_t row);

// Where a company's own tables live: the directory EMP followed by its code in five digits, and
// below it one directory per journal year, 2010 down to 2000. A code that does not fit five
// digits (negative or over 99999) names no directory.
inline constexpr int kFirstJournalYear = 2010;
inline constexpr int kLastJournalYear = 2000;
bool companyCodeFits(const QueEmpresa& entry);
std::string companyDirectoryName(const QueEmpresa& entry);  // requires companyCodeFits
std::string journalYearName(int year);

}  // namespace generator
