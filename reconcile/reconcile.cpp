#include "reconcile/reconcile.h"

#include <mutex>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <stdexcept>
#include <string_view>
#include <optional>
#include <thread>

#include "generator/codepage_survey.h"
#include "generator/company.h"
#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/records.h"
#include "generator/run.h"
#include "generator/walk.h"
#include "legacy/codepage.h"
#include "legacy/processors.h"
#include "legacy/tables.h"
#include "generator/line_reader.h"
#include "reconcile/file_facts.h"

namespace reconcile {

namespace {

using generator::RecordType;


// Where a field of a layout stands, found by its name (the first field of that name): the columns
// come from the same tables the builders fill, never from a second copy of them.
struct Columns {
  std::size_t offset;
  std::size_t width;
};
constexpr Columns columnsOf(std::span<const generator::layouts::Field> layout, std::string_view name) {
  for (const auto& f : layout)
    if (f.fill == generator::layouts::Fill::Source && f.text == name)
      return {static_cast<std::size_t>(f.first - 1), static_cast<std::size_t>(f.width)};
  return {0, 0};
}
constexpr Columns kCompanyCode = columnsOf(generator::layouts::k500, "CODEMP");
constexpr Columns kCompanyName = columnsOf(generator::layouts::k500, "RAZAO");
constexpr Columns kEntryDate = columnsOf(generator::layouts::k550, "DTALAN");
constexpr Columns kDebit = columnsOf(generator::layouts::k550, "CTADEB");
constexpr Columns kCredit = columnsOf(generator::layouts::k550, "CTACRE");
constexpr std::string_view kAmountName = "VALOR";
constexpr Columns kAmount = columnsOf(generator::layouts::k550, kAmountName);
static_assert(kCompanyCode.width == 5 && kCompanyName.width == 40 && kEntryDate.width == 10 && kDebit.width == 40 &&
              kCredit.width == 40 && kAmount.width == 11);

std::string_view at(std::string_view line, Columns c) { return line.substr(c.offset, c.width); }

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

Cents signedCents(const legacy::WholeNumber& w) {
  const Cents m = static_cast<Cents>(w.magnitude);
  return w.negative ? -m : m;
}

// Tables are only read here: no open for writing, no table created where one is missing.
class ReadOnlyIo : public legacy::FileIo {
 public:
  explicit ReadOnlyIo(legacy::FileIo& base) : base_(base) {}
  std::unique_ptr<legacy::ReadFile> openOnce(const std::string& path, bool, legacy::FileStatus& status) override {
    return base_.openOnce(path, false, status);
  }
  legacy::FileStatus createOnce(const std::string&, std::string_view) override { return refused(); }
  legacy::Probe probe(const std::string& path) override { return base_.probe(path); }
  bool list(const std::string& directory, std::vector<std::string>& names) override {
    return base_.list(directory, names);
  }
  legacy::FileStatus rewriteOnce(const std::string&, std::string_view) override { return refused(); }
  legacy::FileStatus lastWritten(const std::string& path, std::chrono::system_clock::time_point& when) override {
    return base_.lastWritten(path, when);
  }
  legacy::FileStatus replace(const std::string&, const std::string&) override { return refused(); }
  legacy::FileStatus makeDirectory(const std::string&) override { return refused(); }

 private:
  static legacy::FileStatus refused() {
    return {legacy::FileError::AccessDenied, EROFS, "a conferência não cria arquivos"};
  }
  legacy::FileIo& base_;
};

class CollectErrors : public legacy::ErrorReporter {
 public:
  explicit CollectErrors(std::vector<std::string>& out) : out_(out) {}
  void notice(std::string_view, std::string_view) override {}  // the read-only open is expected here
  void fatal(std::string_view, std::string_view text) override {
    // The table layer words a fatal error for the run's box; the report has no OK to press.
    constexpr std::string_view box = legacy::table_errors::kFatalSuffix;
    if (text.ends_with(box)) text.remove_suffix(box.size());
    out_.emplace_back(text);
  }
  void runError(std::string_view, std::string_view text) override { out_.emplace_back(text); }

 private:
  std::vector<std::string>& out_;
};

// Sorts a finding into the kind the accountant checks by hand.
void addFinding(Warnings& w, const legacy::Finding& f) {
  using K = legacy::Finding::Kind;
  std::int64_t* counter = &w.other;
  if (f.kind == K::BadNumber) counter = &w.zeroValues;
  else if (f.kind == K::BadDate) counter = &w.missingDates;
  else if (f.kind == K::FieldOverflow) counter = &w.notFitting;
  ++*counter;
  w.findings.push_back(f);
}

// What the table reads report, into the warnings of the company being read. The table layer
// reports findings; a bare sentence is kept as a finding of no kind of its own.
class WarningSorter : public legacy::WarningReporter {
 public:
  Warnings* target = nullptr;
  void warning(std::string_view) override {}
  void finding(const legacy::Finding& f) override {
    if (target != nullptr) addFinding(*target, f);
  }
};

void merge(Warnings& into, Warnings&& from) {
  into.zeroValues += from.zeroValues;
  into.missingDates += from.missingDates;
  into.notFitting += from.notFitting;
  into.other += from.other;
  into.findings.insert(into.findings.end(), std::make_move_iterator(from.findings.begin()),
                       std::make_move_iterator(from.findings.end()));
}

void addIssues(Warnings& w, const generator::FieldIssues& issues, const std::string& file, std::uint64_t record) {
  for (const generator::FieldIssue& issue : issues) addFinding(w, generator::findingOf(issue, file, record));
}


// The legacy side, read the way the run reads it: the same table layer, decoding and code page,
// the same directories and years, one row counted for every row the read delivers. Each row's
// line is built by the run's builders and, when asked, written for the line check.
class LegacyReader {
 public:
  LegacyReader(Reconciliation& r, const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io,
               ExpectedLines* lines, ExpectedLines::Segment* out, TablesRead& tablesRead)
      : r_(r),
        io_(io),
        root_(generator::withTrailingSeparator(directory)),
        errors_(r.legacyErrors),
        tables_(io_),
        lines_(lines),
        out_(out),
        tablesRead_(tablesRead) {
    legacy::TableBase* all[] = {&tables_.DIARIO_DOS, &tables_.EMPRESAS_DOS, &tables_.HISTORICO_DOS,
                                &tables_.LANCAMENTO_PADRAO_DOS, &tables_.PLANO_CONTAS};
    for (legacy::TableBase* t : all) {
      t->setCodepage(codepage);
      t->setWarningReporter(&sorter_);
    }
  }

  struct Entry {
    generator::QueEmpresa data;
    std::uint64_t row;
    Warnings warnings;
    std::string code;  // columns 4-8 of its 500 line
  };

  // The 070 line, the general tables and the register, in the run's order.
  std::vector<Entry> readGeneral();
  // A company's lines, 500 to 550, into `c`.
  void readCompany(const Entry& e, CompanyFigures& c);
  // Header warnings already given (once per file, as the run gives them).
  std::set<std::string>& headersSeen() { return headersSeen_; }
  // The facts of the tables this reader opened first, for the report's head.
  void tableFacts(bool fingerprints) {
    for (const std::string& path : opened_)
      if (tablesRead_.claim(path))
        tablesRead_.add(factsOf(io_, path, legacy::visibleText(path.substr(root_.size())), fingerprints));
  }

 private:
  // What is at `path` below the root, matched case-insensitively. A path that cannot be checked
  // fails the legacy side, as an unreadable table does: taken for a missing one, its rows would
  // show as differences that are not there. Each such path is reported once.
  legacy::Presence presence(const std::string& path) {
    std::string_view relative = std::string_view(path).substr(root_.size());
    if (!relative.empty() && legacy::isPathSeparator(relative.back())) relative.remove_suffix(1);
    const std::string resolved = legacy::resolvePath(io_, root_, relative);
    const legacy::Probe p = io_.probe(resolved);
    if (!p.status.ok()) {
      r_.legacyFailed = true;
      std::string error =
          "Não foi possível verificar se " + legacy::visibleText(resolved) + " existe: " + p.status.text + ".";
      if (std::find(r_.legacyErrors.begin(), r_.legacyErrors.end(), error) == r_.legacyErrors.end())
        r_.legacyErrors.push_back(std::move(error));
    }
    return p.presence;
  }
  bool exists(const std::string& path) { return presence(path) != legacy::Presence::Missing; }

  // Where the builders write a line: in place in the line check's segment, when there is one.
  generator::Line& line() { return out_ != nullptr ? out_->slot() : own_; }
  // The line in line() is the next line of the tables.
  void emit(std::uint32_t source, std::uint64_t record) {
    if (out_ != nullptr) out_->push(source, record);
  }

  // Reads every row of the table at `path` into onRow; a missing file has no rows. The header's
  // warnings (once per file, as the run gives them) go to `header`, those of the rows to `rows`.
  // With `lines`, each row's line (built by onRow into line()) is written for the line check.
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows, bool lines,
                    F onRow);
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& w, F onRow) {
    return scan(table, path, w, w, true, onRow);
  }

  Reconciliation& r_;
  ReadOnlyIo io_;
  std::string root_;
  CollectErrors errors_;
  WarningSorter sorter_;
  legacy::LegacyTables tables_;
  ExpectedLines* lines_;
  ExpectedLines::Segment* out_;
  TablesRead& tablesRead_;
  std::vector<std::string> opened_;
  generator::Line own_{};
  generator::FieldIssues issues_;
  std::set<std::string> headersSeen_;
};

template <class Rec, class F>
std::int64_t LegacyReader::scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows,
                                bool lines, F onRow) {
  while (table.openCount() > 0) table.close();
  if (!exists(path)) return 0;
  table.bind(path);
  if (!table.open(errors_)) {
    r_.legacyFailed = true;
    return 0;
  }
  if (std::find(opened_.begin(), opened_.end(), table.openPath()) == opened_.end()) opened_.push_back(table.openPath());
  const std::uint32_t source =
      lines && lines_ != nullptr ? lines_->sourceId(legacy::visibleText(table.openPath().substr(root_.size()))) : 0;
  sorter_.target = &rows;
  table.streamOn();
  table.clear();
  table.rewind();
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
  if (table.readFailed()) {
    r_.legacyFailed = true;
    r_.legacyErrors.push_back("Não foi possível ler o registro " + std::to_string(table.recordNumber() + 1) +
                              " de " + table.openPath() + ".");
  }
  table.streamOff();
  table.close();
  sorter_.target = nullptr;
  return count;
}

std::vector<LegacyReader::Entry> LegacyReader::readGeneral() {
  legacy::LegacyTables& t = tables_;
  Warnings& general = r_.generalWarnings;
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
  Warnings rowWarnings;
  const std::string registerPath = generator::walk::rootTable(root_, legacy::EMPDOS::kDecl);
  scan(t.EMPRESAS_DOS, registerPath, general, rowWarnings, false, [&](const legacy::EMPDOS& row) {
    entries.push_back({generator::entryFromRow(row), t.EMPRESAS_DOS.recordNumber(), std::move(rowWarnings), {}});
    rowWarnings = Warnings{};
  });
  // A code given again is one company, as in the run: the later rows are left out, each with the
  // run's finding, which belongs to the company kept; what their fields hold is dropped with them.
  const std::string file = tables_.EMPRESAS_DOS.boundPath();
  generator::FirstOfCode firstOfCode;
  std::vector<Entry> kept;
  kept.reserve(entries.size());
  for (Entry& e : entries) {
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
    issues_.clear();
    generator::build506(company, line(), issues_);
    addIssues(w, issues_, file, e.row);
    emit(registerSource, e.row);
    ++c.representative.legacy;
  }
  const bool codeFits = generator::companyCodeFits(company);
  if (!codeFits) addFinding(w, legacy::Finding{legacy::Finding::Kind::CodeTooLarge, file, e.row, {}, company.CODEMP.text(), {}, {}});

  if (generator::walk::keepsOwnChart(company)) {
    c.history.legacy += scan(t.HISTORICO_DOS, generator::walk::rootTable(root_, legacy::HISDOS::kDecl), w,
                             [&](const legacy::HISDOS& row) { generator::build520(row, line(), issues_); });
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
    lot.startTable();
    const std::int64_t rows = scan(t.DIARIO_DOS, path, w, [&](const legacy::DIADOS& row) {
      generator::build550(row, lot, line(), issues_);
      c.entriesOutsideTheirYear += row.DTALAN.year != year;
      YearFigures& y = c.years[row.DTALAN.year];
      ++y.entries.legacy;
      // An amount too large for its columns reaches CTB.TXT as the overflow mark: a loss, listed
      // with the warnings, counted here and left out of the sums on both sides.
      if (std::any_of(issues_.begin(), issues_.end(), [](const generator::FieldIssue& i) {
            return i.kind == generator::FieldIssue::Kind::Overflow && i.field == kAmountName;
          })) {
        ++y.amountsLost.legacy;
        return;
      }
      const Cents amount = signedCents(row.VALOR.rounded(2));
      y.amount.legacy += amount;
      // The accounts as the line names them, as the file side reads them: a line break stored in
      // a code is a space there.
      const generator::Line& text = line();
      const std::string_view built(text.data(), text.size());
      y.account(trimRight(at(built, kDebit))).debit.legacy += amount;
      y.account(trimRight(at(built, kCredit))).credit.legacy += amount;
    });
    if (exists(path)) c.journalTables[year] += rows;
  }
}

}  // namespace

std::vector<const AccountMap::value_type*> YearFigures::sortedAccounts(bool differingOnly) const {
  std::vector<const AccountMap::value_type*> out;
  if (!differingOnly) out.reserve(accounts.size());
  for (const auto& a : accounts)
    if (!differingOnly || a.second.differs()) out.push_back(&a);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

AccountTotals& YearFigures::account(std::string_view code) { return accounts[code]; }

std::uint64_t AccountMap::hash(std::string_view code) {
  // Eight bytes at a time: account codes are short, and this is on every entry's path.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ code.size();
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  std::size_t at = 0;
  for (; at + 8 <= code.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, code.data() + at, 8);
    mix(word);
  }
  if (at < code.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, code.data() + at, code.size() - at);
    mix(word);
  }
  return h ^ (h >> 29);
}

// A slot holds the high half of the hash beside 1 + the entry's index, so that a look-up reads
// an entry only when the hashes agree.
namespace {
std::uint64_t placeOf(std::uint64_t h, std::size_t index) { return (h & 0xFFFFFFFF00000000ull) | (index + 1); }
std::size_t indexOf(std::uint64_t place) { return static_cast<std::size_t>(place & 0xFFFFFFFFull) - 1; }
}  // namespace

std::size_t AccountMap::slotOf(std::string_view code, std::uint64_t h) const {
  const std::size_t mask = places_.size() - 1;
  for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t place = places_[slot];
    if (place == 0) return slot;
    if ((place ^ h) >> 32 == 0 && entries_[indexOf(place)].first == code) return slot;
  }
}

void AccountMap::grow() {
  places_.assign(std::max<std::size_t>(16, places_.size() * 2), 0);
  const std::size_t mask = places_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t h = hash(entries_[i].first);
    std::size_t slot = h & mask;
    while (places_[slot] != 0) slot = (slot + 1) & mask;
    places_[slot] = placeOf(h, i);
  }
}

AccountTotals& AccountMap::operator[](std::string_view code) {
  // At most half the slots taken, so a look-up ends at an empty slot within a few.
  if (2 * (entries_.size() + 1) > places_.size()) grow();
  const std::uint64_t h = hash(code);
  const std::size_t slot = slotOf(code, h);
  if (places_[slot] != 0) return entries_[indexOf(places_[slot])].second;
  places_[slot] = placeOf(h, entries_.size());
  entries_.emplace_back(std::string(code), AccountTotals{});
  return entries_.back().second;
}

const AccountTotals* AccountMap::find(std::string_view code) const {
  if (places_.empty()) return nullptr;
  const std::uint64_t place = places_[slotOf(code, hash(code))];
  return place != 0 ? &entries_[indexOf(place)].second : nullptr;
}

const AccountTotals& AccountMap::at(std::string_view code) const {
  const AccountTotals* totals = find(code);
  if (totals == nullptr) throw std::out_of_range("account " + std::string(code));
  return *totals;
}

bool YearFigures::differs() const {
  if (entries.differs() || amount.differs() || amountsLost.differs()) return true;
  return std::any_of(accounts.begin(), accounts.end(), [](const auto& a) { return a.second.differs(); });
}

bool CompanyFigures::differs() const {
  if (lineDifferences != 0 || unreadableEntries != 0) return true;
  if (companyLines.differs() || representative.differs() || history.differs() || chart.differs() ||
      standard.differs())
    return true;
  return std::any_of(years.begin(), years.end(), [](const auto& y) { return y.second.differs(); });
}

bool Reconciliation::allMatch() const {
  if (fileMissing || !fileError.empty() || legacyFailed || invalidLines != 0 || !lineDifferences.empty()) return false;
  if (chartStructure.differs() || history.differs() || chart.differs() || standard.differs()) return false;
  return companiesWithDifferences() == 0;
}

bool isLoss(const legacy::Finding& f) { return legacy::lossOf(f.kind) != legacy::Loss::None; }

std::int64_t Warnings::losses() const {
  return std::count_if(findings.begin(), findings.end(), [](const legacy::Finding& f) { return isLoss(f); });
}

std::int64_t Reconciliation::losses() const {
  std::int64_t n = generalWarnings.losses();
  for (const auto& [code, c] : companies) n += c.warnings.losses();
  return n;
}

Pair<std::int64_t> Reconciliation::totalEntries() const {
  Pair<std::int64_t> p;
  for (const auto& [code, c] : companies) {
    p.file += c.unreadableEntries;  // 550 lines all the same
    for (const auto& [year, y] : c.years) {
      p.legacy += y.entries.legacy;
      p.file += y.entries.file;
    }
  }
  return p;
}

Pair<Cents> Reconciliation::totalAmount() const {
  Pair<Cents> p;
  for (const auto& [code, c] : companies)
    for (const auto& [year, y] : c.years) {
      p.legacy += y.amount.legacy;
      p.file += y.amount.file;
    }
  return p;
}

std::int64_t Reconciliation::companiesWithDifferences() const {
  return std::count_if(companies.begin(), companies.end(), [](const auto& c) { return c.second.differs(); });
}

std::int64_t Reconciliation::linesThatDiffer() const {
  std::int64_t n = 0;
  const LineDifference* previous = nullptr;
  for (const LineDifference& d : lineDifferences) {
    const bool sameLine = previous != nullptr && previous->kind == LineDifference::Kind::Field &&
                          d.kind == LineDifference::Kind::Field && previous->line == d.line;
    if (!sameLine) n += static_cast<std::int64_t>(d.count);
    previous = &d;
  }
  return n;
}

namespace {

// Adds the legacy side of `from` (one part of the companies, read alone) to `into`.
void addLegacySide(CompanyFigures& into, CompanyFigures&& from) {
  if (into.code.empty()) {
    into.code = from.code;
    into.name = from.name;
  }
  into.companyLines.legacy += from.companyLines.legacy;
  into.representative.legacy += from.representative.legacy;
  into.history.legacy += from.history.legacy;
  into.chart.legacy += from.chart.legacy;
  into.standard.legacy += from.standard.legacy;
  into.entriesOutsideTheirYear += from.entriesOutsideTheirYear;
  for (const auto& [year, rows] : from.journalTables) into.journalTables[year] += rows;
  merge(into.warnings, std::move(from.warnings));
  for (auto& [year, fy] : from.years) {
    YearFigures& y = into.years[year];
    y.entries.legacy += fy.entries.legacy;
    y.amount.legacy += fy.amount.legacy;
    y.amountsLost.legacy += fy.amountsLost.legacy;
    for (auto& [account, fa] : fy.accounts) {
      AccountTotals& a = y.account(account);
      a.debit.legacy += fa.debit.legacy;
      a.credit.legacy += fa.credit.legacy;
    }
  }
}

}  // namespace

// Ends a segment of the tables' lines however its reader ends, so the line check never waits for
// lines that will not come.
struct SegmentEnd {
  ExpectedLines::Segment* segment;
  ~SegmentEnd() {
    if (segment != nullptr) segment->finish();
  }
};

void readLegacy(Reconciliation& r, const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io,
                ExpectedLines* lines, bool fingerprints) {
  struct AllAdded {
    ExpectedLines* lines;
    ~AllAdded() {
      if (lines != nullptr) lines->noMoreSegments();
    }
  } allAdded{lines};
  ExpectedLines::Segment* generalLines = lines != nullptr ? &lines->addSegment() : nullptr;
  std::vector<LegacyReader::Entry> entries;
  std::set<std::string> headersSeen;
  TablesRead tablesRead;
  {
    const SegmentEnd end{generalLines};
    LegacyReader general(r, directory, codepage, io, lines, generalLines, tablesRead);
    entries = general.readGeneral();
    headersSeen = general.headersSeen();
    general.tableFacts(fingerprints);
  }
  // Companies of different codes share no table: a few readers, each with its own tables, take a
  // stretch of the register each, in the run's order, and their figures are added by code. A code
  // given twice in the register names the same directory; its entries stand together in that
  // order, so they go to one reader: a header warning of its tables is then given once, as the
  // run gives it, however many readers.
  const std::size_t cores = std::clamp<std::size_t>(legacy::processorsForThisProcess(), 1, 8);
  const std::size_t workers = std::max<std::size_t>(1, std::min(cores, entries.size() / 4));
  std::vector<std::size_t> start(workers + 1, entries.size());
  start[0] = 0;
  for (std::size_t k = 1; k < workers; ++k) {
    std::size_t at = std::max(start[k - 1], entries.size() * k / workers);
    while (at > start[k - 1] && at < entries.size() && entries[at].code == entries[at - 1].code) ++at;
    start[k] = at;
  }
  std::vector<ExpectedLines::Segment*> segments(workers, nullptr);
  if (lines != nullptr)
    for (ExpectedLines::Segment*& s : segments) s = &lines->addSegment();
  std::vector<Reconciliation> parts(workers);
  std::vector<std::thread> threads;
  const auto work = [&](std::size_t k) {
    const SegmentEnd end{segments[k]};
    LegacyReader reader(parts[k], directory, codepage, io, lines, segments[k], tablesRead);
    reader.headersSeen() = headersSeen;
    for (std::size_t e = start[k]; e < start[k + 1]; ++e) reader.readCompany(entries[e], parts[k].companies[entries[e].code]);
    reader.tableFacts(fingerprints);
  };
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back(work, k);
  work(0);
  for (std::thread& t : threads) t.join();
  for (FileFacts& f : tablesRead.take()) r.files.push_back(std::move(f));
  for (Reconciliation& part : parts) {
    for (auto& [code, c] : part.companies) addLegacySide(r.companies[code], std::move(c));
    r.legacyFailed = r.legacyFailed || part.legacyFailed;
    r.legacyErrors.insert(r.legacyErrors.end(), part.legacyErrors.begin(), part.legacyErrors.end());
  }
}

void readIntegrationFile(Reconciliation& r, const std::string& path, legacy::FileIo& io, ExpectedLines* lines,
                         bool fingerprints) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  std::optional<LineCheck> check;
  if (lines != nullptr) check.emplace(*lines, r.lineDifferences);
  if (!file) {
    if (status.error == legacy::FileError::NotFound) {
      r.fileMissing = true;
    } else {
      r.fileError = status.text;
    }
    // Nothing to set the tables' lines against: the report says why.
    if (check) check->drain();
    return;
  }
  // CTB.TXT's fingerprint is taken from the bytes the check reads.
  FingerprintingFile fingerprinted(*file);
  // The check is told each line before it is read: a line equal to the tables' line is one the
  // generator writes, and only its values are read (the trial balance below stays the file's own).
  generator::LineReader reader(fingerprints ? static_cast<legacy::ReadFile&>(fingerprinted) : *file,
                               std::size_t{1} << 20, check ? &*check : nullptr);
  generator::ReadLine line;
  CompanyFigures* company = nullptr;
  while (reader.next(line)) {
    if (check) check->fileLine(line);
    if (!line.valid()) {
      ++r.invalidLines;
      r.invalidSamples.push_back(generator::describeProblem(line.problems().front()));
    }
    // An invalid line still counts where the fields its figures need were read; a line of an
    // unknown type or of the wrong width has no fields.
    if (line.fields().empty()) continue;
    const RecordType type = line.type();
    if (type == RecordType::k070) {
      ++r.chartStructure.file;
    } else if (type == RecordType::k080) {
      ++r.history.file;
    } else if (type == RecordType::k090) {
      ++r.chart.file;
    } else if (type == RecordType::k100) {
      ++r.standard.file;
    } else if (type == RecordType::k500) {
      const std::string code(at(line.text(), kCompanyCode));
      company = &r.companies[code];
      if (company->code.empty()) {
        company->code = code;
        company->name = legacy::windows1252ToUtf8(trimRight(at(line.text(), kCompanyName)));
      }
      ++company->companyLines.file;
    } else if (company == nullptr) {
      // A company's line before any 500 line belongs to no company: counted as invalid above
      // when the reader saw it so, else here.
      if (line.valid()) {
        ++r.invalidLines;
        r.invalidSamples.push_back("Linha " + std::to_string(line.number()) + ": registro " +
                                        std::string(generator::typeCode(type)) + " antes de qualquer registro 500.");
      }
    } else if (type == RecordType::k506) {
      ++company->representative.file;
    } else if (type == RecordType::k520) {
      ++company->history.file;
    } else if (type == RecordType::k530) {
      ++company->chart.file;
    } else if (type == RecordType::k540) {
      ++company->standard.file;
    } else if (type == RecordType::k550) {
      const generator::ReadField* date = line.field("DTALAN");
      const generator::ReadField* amount = line.field("VALOR");
      const bool lost = amount->mark == generator::FormatProblem::Overflow;
      if (!date->valid || (!amount->valid && !lost)) {
        ++company->unreadableEntries;
        continue;
      }
      YearFigures& y = company->years[date->kind == generator::ValueKind::Date ? date->date.year : 0];
      ++y.entries.file;
      if (lost) {
        ++y.amountsLost.file;
        continue;
      }
      y.amount.file += amount->number;
      y.account(trimRight(at(line.text(), kDebit))).debit.file += amount->number;
      y.account(trimRight(at(line.text(), kCredit))).credit.file += amount->number;
    }
  }
  r.fileLines = static_cast<std::int64_t>(reader.lines());
  if (check) check->finish(reader.lines());
  r.files.insert(r.files.begin(), factsOf(io, path, std::string(generator::walk::kOutputName), *file,
                                           fingerprints ? &fingerprinted : nullptr));
  if (reader.readFailed()) {
    ++r.invalidLines;
    r.invalidSamples.push_back("Erro de leitura depois da linha " + std::to_string(reader.lines()) +
                                  ": o restante do arquivo não foi lido.");
  }
}

namespace {

// Moves the file side of `from` (read alone) into `into`.
void mergeFileSide(Reconciliation& into, Reconciliation&& from) {
  const auto take = [](auto& to, const auto& p) { to.file = p.file; };
  take(into.chartStructure, from.chartStructure);
  take(into.history, from.history);
  take(into.chart, from.chart);
  take(into.standard, from.standard);
  into.invalidLines = from.invalidLines;
  into.invalidSamples = std::move(from.invalidSamples);
  into.lineDifferences = std::move(from.lineDifferences);
  into.files.insert(into.files.begin(), std::make_move_iterator(from.files.begin()),
                    std::make_move_iterator(from.files.end()));
  into.fileLines = from.fileLines;
  into.fileMissing = from.fileMissing;
  into.fileError = std::move(from.fileError);
  for (auto& [code, f] : from.companies) {
    CompanyFigures& c = into.companies[code];
    if (c.code.empty()) {
      c.code = code;
      c.name = f.name;
    }
    take(c.companyLines, f.companyLines);
    take(c.representative, f.representative);
    take(c.history, f.history);
    take(c.chart, f.chart);
    take(c.standard, f.standard);
    c.unreadableEntries = f.unreadableEntries;
    for (auto& [year, fy] : f.years) {
      YearFigures& y = c.years[year];
      take(y.entries, fy.entries);
      take(y.amount, fy.amount);
      take(y.amountsLost, fy.amountsLost);
      for (auto& [account, fa] : fy.accounts) {
        AccountTotals& a = y.account(account);
        take(a.debit, fa.debit);
        take(a.credit, fa.credit);
      }
    }
  }
}

}  // namespace

Reconciliation reconcileDirectory(const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io,
                                  bool fingerprints) {
  Reconciliation r;
  r.directory = generator::withTrailingSeparator(directory);
  r.checkedAt = localTimeText(std::chrono::system_clock::now());
  r.programVersion = std::string("ctbgen ") + CTB_VERSION;
  r.codepageName = codepage == legacy::Codepage::None ? std::string("nenhuma (Windows-1252, bytes como estão)")
                                                      : std::string(legacy::codepageName(codepage));
  // The two sides share nothing until they are set side by side: CTB.TXT is read meanwhile.
  Reconciliation fileSide;
  ExpectedLines lines;
  std::thread reader(
      [&] { readIntegrationFile(fileSide, generator::walk::outputPath(r.directory), io, &lines, fingerprints); });
  readLegacy(r, r.directory, codepage, io, &lines, fingerprints);
  r.codepage = codepage;
  r.codepageNote = generator::codepageDisagreement(codepage, generator::surveyCodepage(io, r.directory));
  reader.join();
  mergeFileSide(r, std::move(fileSide));
  for (const LineDifference& d : r.lineDifferences)
    if (!d.company.empty()) ++r.companies[d.company].lineDifferences;
  return r;
}

std::string localTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  // localtime's buffer is shared: the readers ask from several threads.
  static std::mutex buffer;
  const std::lock_guard<std::mutex> hold(buffer);
  const std::tm* local = std::localtime(&t);
  char text[32] = "";
  if (local != nullptr) std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", local);
  return text;
}

CentsText::CentsText(Cents value, bool grouped) {
  // Written backwards, two digits at a time, with 64-bit divisions wherever the rest fits: only a
  // sum past 184 quadrillion needs 128-bit ones.
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  const bool negative = value < 0;
  legacy::UInt128 m = negative ? static_cast<legacy::UInt128>(-(value + 1)) + 1 : static_cast<legacy::UInt128>(value);
  const auto take = [&](unsigned divisor) {
    if (m <= UINT64_MAX) {
      const auto v = static_cast<std::uint64_t>(m);
      m = v / divisor;
      return static_cast<unsigned>(v % divisor);
    }
    const auto r = static_cast<unsigned>(m % divisor);
    m /= divisor;
    return r;
  };
  const auto pair = [&](unsigned v) {
    start_ -= 2;
    std::memcpy(text_ + start_, kPairs + 2 * v, 2);
  };
  pair(take(100));
  text_[--start_] = ',';
  // Groups of three, the highest without its leading zeros ("0,05" keeps the one zero).
  for (;;) {
    const unsigned group = take(1000);
    if (m == 0) {
      if (group >= 10) pair(group % 100);
      if (group >= 100) text_[--start_] = static_cast<char>('0' + group / 100);
      if (group < 10) text_[--start_] = static_cast<char>('0' + group);
      break;
    }
    pair(group % 100);
    text_[--start_] = static_cast<char>('0' + group / 100);
    if (grouped) text_[--start_] = '.';
  }
  if (negative) text_[--start_] = '-';
}

std::string formatCents(Cents value) { return std::string(CentsText(value, true)); }

}  // namespace reconcile
