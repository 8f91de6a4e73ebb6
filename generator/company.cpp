/*
 * Turns register rows into entries and works from the code rounded to a whole number, so that rows
 * FirstOfCode takes as one company also get one directory name.
 */
#include "generator/company.h"

#include "generator/formats.h"

namespace generator {

// A field added to QueEmpresa must be copied here too, or it keeps its default and
// duplicateCodeFinding cannot see that two rows differ in it.
QueEmpresa entryFromRow(const legacy::EMPDOS& row) {
  QueEmpresa e;
  e.CODEMP = row.CODEMP;
  e.RAZAO = row.RAZAO;
  e.CPF = row.CPF;
  e.CGC = row.CGC;
  e.INSEST = row.INSEST;
  e.ENDER = row.ENDER;
  e.BAIRR = row.BAIRR;
  e.CIDAD = row.CIDAD;
  e.ESTAD = row.ESTAD;
  e.CEP = row.CEP;
  e.DDD = row.DDD;
  e.FONE1 = row.FONE1;
  e.FONE2 = row.FONE2;
  e.FAX = row.FAX;
  e.PLANO = row.PLANO;
  e.REPRES = row.REPRES;
  e.CARGO = row.CARGO;
  e.DOCUM = row.DOCUM;
  e.DOCU1 = row.DOCU1;
  e.CTRSOC = row.CTRSOC;
  e.DINIAT = row.DINIAT;
  e.REGNA = row.REGNA;
  e.SOBNU = row.SOBNU;
  e.DTAREG = row.DTAREG;
  return e;
}

std::optional<std::size_t> FirstOfCode::add(const QueEmpresa& entry, std::size_t position) {
  const legacy::WholeNumber code = entry.CODEMP.rounded(0);
  // A negative zero counts as zero, so -0.3 and 0 share a key. try_emplace leaves a stored
  // position alone, so a third row also gets the first one's.
  const auto [first, isNew] = first_.try_emplace({code.negative && code.magnitude != 0, code.magnitude}, position);
  if (isNew) return std::nullopt;
  return first->second;
}

legacy::Finding duplicateCodeFinding(const std::string& file, const QueEmpresa& kept, std::uint64_t keptRow,
                                     const QueEmpresa& later, std::uint64_t row) {
  return legacy::Finding{kept == later ? legacy::Finding::Kind::DuplicateCopy : legacy::Finding::Kind::DuplicateCode,
                         file, row, {}, later.CODEMP.text(), {}, {keptRow}};
}

bool companyCodeFits(const QueEmpresa& entry) {
  const legacy::WholeNumber code = entry.CODEMP.rounded(0);
  return !(code.negative && code.magnitude != 0) && code.magnitude <= 99999;
}

std::string companyDirectoryName(const QueEmpresa& entry) {
  // Dropping the sign and narrowing the magnitude lose nothing only within the range
  // companyCodeFits accepts; code 12 gives EMP00012.
  return "EMP" + zeroPadded(static_cast<std::int64_t>(entry.CODEMP.rounded(0).magnitude), 5);
}

std::string journalYearName(int year) { return zeroPadded(year, 4); }

}  // namespace generator
