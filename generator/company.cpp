#include "generator/company.h"

namespace generator {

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

}  // namespace generator
