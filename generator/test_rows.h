#pragma once
// Rows shared by the tests of the builders and of the line reader.

#include "legacy/tables.h"
#include "legacy/values.h"

namespace generator::test_rows {

// A decimal of `digits` with `scale` of them decimals: dec(123456, 2) is 1234.56.
inline legacy::Decimal dec(long long digits, int scale = 0) {
  legacy::Decimal d;
  d.negative = digits < 0;
  d.digits = static_cast<unsigned long long>(digits < 0 ? -digits : digits);
  d.scale = scale;
  return d;
}

// A journal entry of 5 March 2009 for 1234.56 in lot 7.
inline legacy::DIADOS journalEntry() {
  legacy::DIADOS row;
  row.DTALAN = legacy::Date{2009, 3, 5};
  row.CTADEB = legacy::Text<8>("11101001");
  row.CTACRE = legacy::Text<8>("2110");
  row.CODHIS = dec(12);
  row.DOCUM = legacy::Text<15>("NF 1234");
  row.COMPLE = legacy::Text<180>("PAGAMENTO DE FORNECEDOR");
  row.VALOR = dec(123456, 2);
  row.LOTE = dec(7);
  return row;
}

}  // namespace generator::test_rows
