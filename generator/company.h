#pragma once
// An entry of the in-memory company register LOC:QUE_EMPRESA: the company row without SIGNAT.

#include <string>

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
};

// Copies the 24 like-named fields of a company row into an entry.
QueEmpresa entryFromRow(const legacy::EMPDOS& row);

// Where a company's own tables live: the directory EMP followed by its code in five digits, and
// below it one directory per journal year, 2010 down to 2000. A code that does not fit five
// digits (negative or over 99999) names no directory.
inline constexpr int kFirstJournalYear = 2010;
inline constexpr int kLastJournalYear = 2000;
bool companyCodeFits(const QueEmpresa& entry);
std::string companyDirectoryName(const QueEmpresa& entry);  // requires companyCodeFits
std::string journalYearName(int year);

}  // namespace generator
