/*
 * Reads the tables below one directory and turns their rows into the lines the generation run
 * would write, while adding up the figures to set against the file. readGeneral comes first and
 * gives back the register's companies in the run's order; readCompany then takes one of them at a
 * time. Both send their tables through scan, whose callback builds a line into line() and leaves
 * its problems in issues_, after which the line is emitted for the line check. Counts, warnings
 * and errors end in the Reconciliation or in the company's figures.
 */
#include "reconcile/legacy_reader.h"

#include <algorithm>
#include <optional>

#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/run.h"
#include "generator/walk.h"
#include "legacy/codepage.h"
#include "reconcile/line_columns.h"

namespace reconcile {

namespace {

// The magnitude is made a Cents before the sign is applied, so the negation is done in the
// result's type: magnitude 1250 with negative set gives -1250.
Cents signedCents(const legacy::WholeNumber& w) {
  const Cents m = static_cast<Cents>(w.magnitude);
  return w.negative ? -m : m;
}

void addIssues(Warnings& w, const generator::FieldIssues& issues, const std::string& file, std::uint64_t record) {
  for (const generator::FieldIssue& issue : issues) addFinding(w, generator::findingOf(issue, file, record));
}

}  // namespace

// A kind not named here counts under `other`, so each finding kept raises exactly one counter.
void addFinding(Warnings& w, const legacy::Finding& f) {
  using K = legacy::Finding::Kind;
  std::int64_t* counter = &w.other;
  if (f.kind == K::BadNumber) counter = &w.zeroValues;
  else if (f.kind == K::BadDate) counter = &w.missingDates;
  else if (f.kind == K::FieldOverflow) counter = &w.notFitting;
  ++*counter;
  w.findings.push_back(f);
}

// Leaves the findings of `from` moved out but its counters as they were, so `from` must not be
// used again. A caller that still needs its warnings passes a copy, as readCompany does.
void merge(Warnings& into, Warnings&& from) {
  into.zeroValues += from.zeroValues;
  into.missingDates += from.missingDates;
  into.notFitting += from.notFitting;
  into.other += from.other;
  into.findings.insert(into.findings.end(), std::make_move_iterator(from.findings.begin()),
                       std::make_move_iterator(from.findings.end()));
}

// The tables are built on io_, the read-only wrapper, and not on the caller's io. root_ ends with
// a separator, so cutting root_.size() characters off a path leaves the name below the root.
LegacyReader::LegacyReader(Reconciliation& r, const std::string& directory, const legacy::CodepagePlan& codepage,
                           legacy::FileIo& io, ExpectedLines* lines, ExpectedLines::Segment* out,
                           TablesRead& tablesRead)
    : r_(r),
      io_(io),
      root_(generator::withTrailingSeparator(directory)),
      errors_(r.legacyErrors),
      tables_(io_),
      lines_(lines),
      out_(out),
      tablesRead_(tablesRead) {
  for (legacy::TableBase* t : generator::walk::rootTables(tables_)) {
    t->setCodepage(codepage);
    t->setWarningReporter(&sorter_);
  }
}

// Several readers can open the same root table; the claim on the shared tablesRead_ decides which
// of them gives its facts.
void LegacyReader::tableFacts(bool fingerprints) {
  for (const std::string& path : opened_)
    if (tablesRead_.claim(path))
      tablesRead_.add(factsOf(io_, path, legacy::visibleText(path.substr(root_.size())), fingerprints));
}

// After a failed check the presence is still returned as the probe gave it; the failure itself
// shows in legacyFailed and legacyErrors.
legacy::Presence LegacyReader::presence(const std::string& path) {
  const generator::walk::Found f = generator::walk::probeBelow(io_, root_, path);
  const legacy::Probe& p = f.probe;
  if (!p.status.ok()) {
    r_.legacyFailed = true;
    std::string error =
        "Não foi possível verificar se " + legacy::visibleText(f.path) + " existe: " + p.status.text + ".";
    // The same path can be asked about more than once, as readCompany does for a journal after
    // scanning it, so an equal message is not added again.
    if (std::find(r_.legacyErrors.begin(), r_.legacyErrors.end(), error) == r_.legacyErrors.end())
      r_.legacyErrors.push_back(std::move(error));
  }
  return p.presence;
}

template <class Rec, class F>
std::int64_t LegacyReader::scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows,
                                bool lines, F onRow) {
  while (table.openCount() > 0) table.close();
  // Cleared before the early returns, so a table that is missing or does not open leaves it empty
  // and not with the previous table's path.
  lastOpened_.clear();
  if (!exists(path)) return 0;
  table.bind(path);
  if (!table.open(errors_)) {
    r_.legacyFailed = true;
    return 0;
  }
  lastOpened_ = table.openPath();
  if (std::find(opened_.begin(), opened_.end(), table.openPath()) == opened_.end()) opened_.push_back(table.openPath());
  // Source 0 stands for no table: it is used when no lines are wanted or no line check runs.
  const std::uint32_t source =
      lines && lines_ != nullptr ? lines_->sourceId(legacy::visibleText(table.openPath().substr(root_.size()))) : 0;
  // The sorter drops findings while its target is null, so the target is set before the first row
  // is read and taken away after the table is closed.
  sorter_.target = &rows;
  table.streamOn();
  table.clear();
  table.rewind();
  // The described text is the key: insert succeeds only the first time, also across readers when
  // the set was filled from an earlier one.
  for (const legacy::Finding& f : table.headerWarnings())
    if (headersSeen_.insert(legacy::describe(f)).second) addFinding(header, f);
  std::int64_t count = 0;
  while (table.next()) {
    ++count;
    issues_.clear();
    onRow(table.row());
    // The place is formed only for a row with something to report.
    if (!issues_.empty()) addIssues(rows, issues_, table.openPath(), table.recordNumber());
    if (lines) emit(source, table.recordNumber());
  }
  // The table in the inventory: its records from its first reading, its lines from every one.
  const std::string name = legacy::visibleText(table.openPath().substr(root_.size()));
  // The index is that of the entry about to be added: with three tables listed, a new name gets 3,
  // the place push_back fills. A known name keeps its old index.
  const auto [place, firstReading] = tableIndex_.try_emplace(name, r_.tables.size());
  if (firstReading) r_.tables.push_back(TableFound{name, static_cast<std::int64_t>(table.count()), count,
                                                   static_cast<std::int64_t>(table.deletedRecords()), 0, {}, 0});
  // Taken only after push_back, which may move the vector's elements.
  TableFound& found = r_.tables[place->second];
  // A root history table of 10 rows, read once for the general lines and once for each of two
  // companies, ends with 30 lines but the record counts of its first reading.
  if (lines) found.lines += count;
  if (table.readFailed()) {
    r_.legacyFailed = true;
    r_.legacyErrors.push_back("Não foi possível ler o registro " + std::to_string(table.recordNumber() + 1) +
                              " de " + table.openPath() + ".");
  } else {
    // Lost records are added up on the first reading only, or a table read again for each company
    // would count them again.
    for (const legacy::Finding& f : table.lostRecords()) {
      if (firstReading) {
        found.notRead += legacy::lossCount(f);
        found.why = legacy::whyNotRead(f);
      }
      if (headersSeen_.insert(legacy::describe(f)).second) addFinding(header, f);
    }
  }
  table.streamOff();
  table.close();
  sorter_.target = nullptr;
  return count;
}

std::vector<LegacyReader::Entry> LegacyReader::readGeneral() {
  legacy::LegacyTables& t = tables_;
  Warnings& general = r_.generalWarnings;
  // The 070 line comes from no table row, so its count is fixed and it is emitted with source 0
  // and record 0.
  r_.chartStructure.legacy = 1;
  generator::build070(line());
  emit(0, 0);
  r_.history.legacy = scan(t.HISTORICO_DOS, generator::walk::rootTable(root_, legacy::HISDOS::kDecl), general,
                           [&](const legacy::HISDOS& row) { generator::build080(row, line(), issues_); });
  r_.chart.legacy = scan(t.PLANO_CONTAS, generator::walk::rootTable(root_, legacy::PLCDOS::kDecl), general,
                         [&](const legacy::PLCDOS& row) { generator::build090(row, line(), issues_); });
  r_.standard.legacy = scan(t.LANCAMENTO_PADRAO_DOS, generator::walk::rootTable(root_, legacy::LANDOS::kDecl), general,
                            [&](const legacy::LANDOS& row) { generator::build100(row, line(), issues_); });

  // The register: the warnings of a company row belong to that company.
  std::vector<Entry> entries;
  // The sorter writes into this object while a row is read; the callback moves its contents into
  // the row's entry and resets it in place, so the next company starts empty.
  Warnings rowWarnings;
  const std::string registerPath = generator::walk::rootTable(root_, legacy::EMPDOS::kDecl);
  scan(t.EMPRESAS_DOS, registerPath, general, rowWarnings, false, [&](const legacy::EMPDOS& row) {
    entries.push_back({generator::entryFromRow(row), t.EMPRESAS_DOS.recordNumber(), std::move(rowWarnings), {}});
    rowWarnings = Warnings{};
  });
  // Must be taken before the next scan, which overwrites lastOpened_.
  registerPath_ = lastOpened_;
  if (!registerPath_.empty()) registerName_ = legacy::visibleText(registerPath_.substr(root_.size()));
  // A code given again is one company, as in the run: the later rows are left out, each with the
  // run's finding, which belongs to the company kept; what their fields hold is dropped with them.
  const std::string file = tables_.EMPRESAS_DOS.boundPath();
  generator::FirstOfCode firstOfCode;
  std::vector<Entry> kept;
  kept.reserve(entries.size());
  for (Entry& e : entries) {
    // For codes 7, 9, 7 the third row gets index 0 back and its finding goes to kept[0]. The
    // indexes are positions in `kept`, so this has to be done before the sort.
    if (const std::optional<std::size_t> first = firstOfCode.add(e.data, kept.size())) {
      Entry& k = kept[*first];
      addFinding(k.warnings, generator::duplicateCodeFinding(file, k.data, k.row, e.data, e.row));
      continue;
    }
    kept.push_back(std::move(e));
  }
  entries = std::move(kept);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return generator::walk::comesBefore(a.data, b.data); });
  // The 500 line is built here only to cut out the code as the file side reads it, so both sides
  // use the same key. It is not emitted; readCompany builds it again and reports its issues.
  for (Entry& e : entries) {
    generator::build500(e.data, line(), issues_);
    e.code = std::string(generator::lineView(line()).substr(kCompanyCode.offset, kCompanyCode.width));
  }
  return entries;
}

void LegacyReader::readCompany(const Entry& e, CompanyFigures& c) {
  legacy::LegacyTables& t = tables_;
  const generator::QueEmpresa& company = e.data;
  Warnings& w = c.warnings;
  const std::string file = generator::walk::rootTable(root_, legacy::EMPDOS::kDecl);
  const std::uint32_t registerSource =
      lines_ != nullptr ? lines_->sourceId(std::string(legacy::EMPDOS::kDecl.fileName)) : 0;

  c.code = e.code;
  if (c.name.empty()) c.name = legacy::windows1252ToUtf8(company.RAZAO.trimmed());
  merge(w, Warnings(e.warnings));
  issues_.clear();
  generator::build500(company, line(), issues_);
  addIssues(w, issues_, file, e.row);
  emit(registerSource, e.row);
  ++c.companyLines.legacy;
  if (!company.REPRES.isBlank()) {
    // Cleared again so that issues of the 500 line are not listed a second time with the 506 line.
    issues_.clear();
    generator::build506(company, line(), issues_);
    addIssues(w, issues_, file, e.row);
    emit(registerSource, e.row);
    ++c.representative.legacy;
  }
  // The 500 log line's code by its picture, as the run shows it.
  char shown[5];
  if (generator::formatSpacePadded(company.CODEMP.rounded(0), shown, 5) != generator::FormatProblem::None) {
    addFinding(w, legacy::Finding{legacy::Finding::Kind::LogCode, file, e.row, {}, company.CODEMP.text(),
                                  std::string(shown, 5), {}});
  }
  // A code that does not fit rules out everything below the company's directory: the 530, 540 and
  // 550 lines. The 520 lines come from the root's history table and are still read.
  const bool codeFits = generator::companyCodeFits(company);
  if (!codeFits) addFinding(w, legacy::Finding{legacy::Finding::Kind::CodeTooLarge, file, e.row, {}, company.CODEMP.text(), {}, {}});

  if (generator::walk::keepsOwnChart(company)) {
    c.history.legacy += scan(t.HISTORICO_DOS, generator::walk::rootTable(root_, legacy::HISDOS::kDecl), w,
                             [&](const legacy::HISDOS& row) { generator::build520(row, line(), issues_); });
    // Without a chart table of its own, the company's standard entries are not read either.
    if (codeFits && exists(generator::walk::companyTable(root_, company, legacy::PLCDOS::kDecl))) {
      c.chart.legacy += scan(t.PLANO_CONTAS, generator::walk::companyTable(root_, company, legacy::PLCDOS::kDecl), w,
                             [&](const legacy::PLCDOS& row) { generator::build530(row, line(), issues_); });
      c.standard.legacy +=
          scan(t.LANCAMENTO_PADRAO_DOS, generator::walk::companyTable(root_, company, legacy::LANDOS::kDecl), w,
               [&](const legacy::LANDOS& row) { generator::build540(row, line(), issues_); });
    }
  }

  if (!codeFits || presence(generator::walk::companyDirectory(root_, company)) != legacy::Presence::Directory) return;
  generator::JournalLot lot;
  for (int year = generator::kFirstJournalYear; year >= generator::kLastJournalYear; --year) {
    const std::string path = generator::walk::journal(root_, company, year);
    // The lot carries state from row to row, so it is started afresh for each year's table.
    lot.startTable();
    const std::int64_t rows = scan(t.DIARIO_DOS, path, w, [&](const legacy::DIADOS& row) {
      generator::Line& text = line550();
      generator::build550Prepared(row, lot, text, issues_);
      // The row's own date decides the year its figures go to: a row dated 2003 in the 2004 table
      // adds one here and counts under 2003.
      c.entriesOutsideTheirYear += row.DTALAN.year != year;
      YearFigures& y = c.years[row.DTALAN.year];
      ++y.entries.legacy;
      // An amount too large for its columns reaches CTB.TXT as the overflow mark: a loss, listed
      // with the warnings, counted here and left out of the sums on both sides.
      if (std::any_of(issues_.begin(), issues_.end(), [](const generator::FieldIssue& i) {
            return i.kind == generator::FieldIssue::Kind::Overflow && i.field == kAmountName;
          })) {
        // The entry stays counted, and the return leaves only the callback, so scan still reports
        // the issue and emits the line.
        ++y.amountsLost.legacy;
        return;
      }
      const Cents amount = signedCents(row.VALOR.rounded(2));
      // The same signed amount goes to the year, the debit account and the credit account, so the
      // three totals agree.
      y.amount.legacy += amount;
      // The accounts as the line names them, as the file side reads them: a line break stored in
      // a code is a space there.
      const std::string_view built(text.data(), text.size());
      y.account(trimRight(at(built, kDebit))).debit.legacy += amount;
      y.account(trimRight(at(built, kCredit))).credit.legacy += amount;
    });
    // A year whose table exists but has no rows gets an entry of 0; a year without a table gets
    // none.
    if (exists(path)) c.journalTables[year] += rows;
  }
}

}  // namespace reconcile
