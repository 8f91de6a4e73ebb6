#pragma once
// The reconciliation written out: a self-contained HTML report (no script, nothing from outside,
// printable on A4) and a CSV for spreadsheets (';', decimal comma, UTF-8 with BOM).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "reconcile/reconcile.h"

namespace reconcile {

std::string htmlReport(const Reconciliation& r);
// One spreadsheet with a section column: head, summary, companies and years, accounts,
// line differences, losses and warnings, invalid lines.
std::string csvReport(const Reconciliation& r);
// The same, given to `sink` a piece at a time as it is written, the whole lists read back from
// r.lists: false when the sink refused a piece or a list could not be read back (r.lists->status()).
bool writeCsv(const Reconciliation& r, const std::function<bool(std::string_view)>& sink);

// "tudo confere", "confere, com 3 perdas" or "há diferenças".
std::string verdict(const Reconciliation& r);
// "Uma tabela foi alterada depois da geração: gere o CTB.TXT de novo" when a table was written after
// CTB.TXT, else empty: the verdict and the report's banner add it.
std::string remedy(const Reconciliation& r);
// One line difference as one Portuguese sentence, naming the line, the record and the field.
std::string differenceLine(const LineDifference& d);

// Every difference as one Portuguese line, in report order ("Empresa 00001, 2009, conta 1110:
// débito 10,00 nas tabelas, 12,00 no CTB.TXT"), for the console.
std::vector<std::string> differenceLines(const Reconciliation& r);

}  // namespace reconcile
