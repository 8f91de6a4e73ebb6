#include "reconcile/reconcile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string_view>
#include <thread>

#include "generator/codepage_survey.h"
#include "generator/company.h"
#include "generator/formats.h"
#include "generator/layouts.h"
#include "generator/records.h"
#include "generator/run.h"
#include "legacy/codepage.h"
#include "legacy/tables.h"
#include "generator/line_reader.h"

namespace reconcile {

namespace {

using generator::RecordType;

constexpr std::size_t kMessagesKept = 200;
constexpr std::size_t kInvalidKept = 50;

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
constexpr Columns kAmount = columnsOf(generator::layouts::k550, "VALOR");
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
  std::unique_ptr<legacy::ReadFile> open(const std::string& path, bool, legacy::FileStatus& status) override {
    return base_.open(path, false, status);
  }
  legacy::FileStatus create(const std::string&, std::string_view) override {
    return {legacy::FileError::AccessDenied, EROFS, "a conferência não cria arquivos"};
  }
  legacy::Probe probe(const std::string& path) override { return base_.probe(path); }
  bool list(const std::string& directory, std::vector<std::string>& names) override {
    return base_.list(directory, names);
  }

 private:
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

void addWarning(Warnings& w, std::int64_t& counter, std::string message) {
  ++counter;
  if (w.messages.size() < kMessagesKept) w.messages.push_back(std::move(message));
}

// Sorts a finding into the kind the accountant checks by hand, worded as the run words it.
void addFinding(Warnings& w, const legacy::Finding& f) {
  using K = legacy::Finding::Kind;
  std::int64_t* counter = &w.other;
  if (f.kind == K::BadNumber) counter = &w.zeroValues;
  else if (f.kind == K::BadDate) counter = &w.missingDates;
  else if (f.kind == K::FieldOverflow) counter = &w.notFitting;
  addWarning(w, *counter, legacy::describe(f));
}

// What the table reads report, into the warnings of the company being read.
class WarningSorter : public legacy::WarningReporter {
 public:
  Warnings* target = nullptr;
  void warning(std::string_view message) override {
    if (target != nullptr) addWarning(*target, target->other, std::string(message));
  }
  void finding(const legacy::Finding& f) override {
    if (target != nullptr) addFinding(*target, f);
  }
};

void merge(Warnings& into, Warnings&& from) {
  into.zeroValues += from.zeroValues;
  into.missingDates += from.missingDates;
  into.notFitting += from.notFitting;
  into.other += from.other;
  for (std::string& m : from.messages)
    if (into.messages.size() < kMessagesKept) into.messages.push_back(std::move(m));
}

void addIssues(Warnings& w, const generator::FieldIssues& issues, const std::string& file, std::uint64_t record) {
  for (const generator::FieldIssue& issue : issues) addFinding(w, generator::findingOf(issue, file, record));
}


// The legacy side, read the way the run reads it: the same table layer, decoding and code page,
// the same directories and years, one row counted for every row the read delivers.
class LegacyReader {
 public:
  LegacyReader(Reconciliation& r, const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io)
      : r_(r), io_(io), root_(generator::withTrailingSeparator(directory)), errors_(r.legacyErrors), tables_(io_) {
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

  // The general tables and the register, with each company's 500 and 506 into the figures.
  std::vector<Entry> readGeneral();
  // A company's own tables and journals into `c`.
  void readCompany(const Entry& e, CompanyFigures& c);
  // Header warnings already given (once per file, as the run gives them).
  std::set<std::string>& headersSeen() { return headersSeen_; }

 private:

  // What is at `path` below the root, matched case-insensitively. A path that cannot be checked
  // fails the legacy side, as an unreadable table does: taken for a missing one, its rows would
  // show as differences that are not there. Each such path is reported once.
  legacy::Presence presence(const std::string& path) {
    const std::string resolved = legacy::resolvePath(io_, root_, std::string_view(path).substr(root_.size()));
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

  // Reads every row of the table at `path` into onRow; a missing file has no rows. The header's
  // warnings (once per file, as the run gives them) go to `header`, those of the rows to `rows`.
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows, F onRow);
  template <class Rec, class F>
  std::int64_t scan(legacy::Table<Rec>& table, const std::string& path, Warnings& w, F onRow) {
    return scan(table, path, w, w, onRow);
  }

  Reconciliation& r_;
  ReadOnlyIo io_;
  std::string root_;
  CollectErrors errors_;
  WarningSorter sorter_;
  legacy::LegacyTables tables_;
  generator::Line line_{};
  generator::FieldIssues issues_;
  std::set<std::string> headersSeen_;
};

template <class Rec, class F>
std::int64_t LegacyReader::scan(legacy::Table<Rec>& table, const std::string& path, Warnings& header, Warnings& rows,
                                F onRow) {
  while (table.openCount() > 0) table.close();
  if (!exists(path)) return 0;
  table.bind(path);
  if (!table.open(errors_)) {
    r_.legacyFailed = true;
    return 0;
  }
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
  // The builders are called for their issues only: the lines themselves are the run's.
  r_.history.legacy = scan(t.HISTORICO_DOS, root_ + "HISTOR.DBF", general, [&](const legacy::HISDOS& row) {
    generator::build080(row, line_, issues_);
  });
  r_.chart.legacy = scan(t.PLANO_CONTAS, root_ + "PLCONTAS.DBF", general, [&](const legacy::PLCDOS& row) {
    generator::build090(row, line_, issues_);
  });
  r_.standard.legacy = scan(t.LANCAMENTO_PADRAO_DOS, root_ + "LANPAD.DBF", general, [&](const legacy::LANDOS& row) {
    generator::build100(row, line_, issues_);
  });

  // The register: the warnings of a company row belong to that company.
  std::vector<Entry> entries;
  Warnings rowWarnings;
  scan(t.EMPRESAS_DOS, root_ + "EMPRESAS.DBF", general, rowWarnings, [&](const legacy::EMPDOS& row) {
    entries.push_back({generator::entryFromRow(row), t.EMPRESAS_DOS.recordNumber(), std::move(rowWarnings), {}});
    rowWarnings = Warnings{};
  });

  // A code given twice is one company, as the run writes it: its later rows are left out.
  generator::FirstOfCode firstOfCode;
  std::vector<Entry> kept;
  for (Entry& e : entries) {
    if (const std::optional<std::size_t> first = firstOfCode.add(e.data, kept.size())) {
      const Entry& k = kept[*first];
      Warnings& w = r_.companies[k.code].warnings;
      merge(w, std::move(e.warnings));
      addFinding(w, generator::duplicateCodeFinding(tables_.EMPRESAS_DOS.boundPath(), k.data, k.row, e.data, e.row));
      continue;
    }
    const generator::QueEmpresa& company = e.data;
    generator::build500(company, line_, issues_);
    const std::string code(generator::lineView(line_).substr(kCompanyCode.offset, kCompanyCode.width));
    e.code = code;
    CompanyFigures& c = r_.companies[code];
    c.code = code;
    if (c.name.empty()) c.name = legacy::windows1252ToUtf8(company.RAZAO.trimmed());
    Warnings& w = c.warnings;
    merge(w, std::move(e.warnings));
    const std::string file = tables_.EMPRESAS_DOS.boundPath();
    addIssues(w, issues_, file, e.row);
    ++c.companyLines.legacy;
    if (!company.REPRES.isBlank()) {
      generator::build506(company, line_, issues_);
      addIssues(w, issues_, file, e.row);
      ++c.representative.legacy;
    }
    kept.push_back(std::move(e));
  }
  return kept;
}

void LegacyReader::readCompany(const Entry& e, CompanyFigures& c) {
  legacy::LegacyTables& t = tables_;
  const generator::QueEmpresa& company = e.data;
  Warnings& w = c.warnings;
  {
    const bool codeFits = generator::companyCodeFits(company);
    const std::string dir =
        root_ + (codeFits ? generator::companyDirectoryName(company) : "EMP") + generator::kPathSeparator;

    if (company.PLANO.view() == "I") {
      c.history.legacy += scan(t.HISTORICO_DOS, root_ + "HISTOR.DBF", w, [&](const legacy::HISDOS& row) {
        generator::build520(row, line_, issues_);
      });
      if (codeFits && exists(dir + "PLCONTAS.DBF")) {
        c.chart.legacy += scan(t.PLANO_CONTAS, dir + "PLCONTAS.DBF", w, [&](const legacy::PLCDOS& row) {
          generator::build530(row, line_, issues_);
        });
        c.standard.legacy += scan(t.LANCAMENTO_PADRAO_DOS, dir + "LANPAD.DBF", w, [&](const legacy::LANDOS& row) {
          generator::build540(row, line_, issues_);
        });
      }
    }

    if (!codeFits || presence(dir.substr(0, dir.size() - 1)) != legacy::Presence::Directory) return;
    generator::JournalLot lot;  // the lot does not enter the figures; the builder needs one
    for (int year = generator::kFirstJournalYear; year >= generator::kLastJournalYear; --year) {
      const std::string path = dir + generator::journalYearName(year) + generator::kPathSeparator + "DIARIO.DBF";
      const std::int64_t rows = scan(t.DIARIO_DOS, path, w, [&](const legacy::DIADOS& row) {
        generator::build550(row, lot, line_, issues_);
        c.entriesOutsideTheirYear += row.DTALAN.year != year;
        const Cents amount = signedCents(row.VALOR.rounded(2));
        YearFigures& y = c.years[row.DTALAN.year];
        ++y.entries.legacy;
        y.amount.legacy += amount;
        // The accounts as the line names them, as the file side reads them: a line break stored in
        // a code is a space there.
        const std::string_view built(line_.data(), line_.size());
        y.account(trimRight(at(built, kDebit))).debit.legacy += amount;
        y.account(trimRight(at(built, kCredit))).credit.legacy += amount;
      });
      if (exists(path)) c.journalTables[year] += rows;
    }
  }
}

}  // namespace

std::vector<const AccountMap::value_type*> YearFigures::sortedAccounts() const {
  std::vector<const AccountMap::value_type*> out;
  out.reserve(accounts.size());
  for (const auto& a : accounts) out.push_back(&a);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

AccountTotals& YearFigures::account(std::string_view code) {
  const auto it = accounts.find(code);
  if (it != accounts.end()) return it->second;
  return accounts.emplace(std::string(code), AccountTotals{}).first->second;
}

bool YearFigures::differs() const {
  if (entries.differs() || amount.differs()) return true;
  return std::any_of(accounts.begin(), accounts.end(), [](const auto& a) { return a.second.differs(); });
}

bool CompanyFigures::differs() const {
  if (companyLines.differs() || representative.differs() || history.differs() || chart.differs() ||
      standard.differs())
    return true;
  return std::any_of(years.begin(), years.end(), [](const auto& y) { return y.second.differs(); });
}

bool Reconciliation::allMatch() const {
  if (fileMissing || !fileError.empty() || legacyFailed || invalidLines != 0) return false;
  if (chartStructure.differs() || history.differs() || chart.differs() || standard.differs()) return false;
  return companiesWithDifferences() == 0;
}

Pair<std::int64_t> Reconciliation::totalEntries() const {
  Pair<std::int64_t> p;
  for (const auto& [code, c] : companies)
    for (const auto& [year, y] : c.years) {
      p.legacy += y.entries.legacy;
      p.file += y.entries.file;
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

namespace {

// Adds the legacy side of `from` (one part of the companies, read alone) to `into`.
void addLegacySide(CompanyFigures& into, CompanyFigures&& from) {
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
    for (auto& [account, fa] : fy.accounts) {
      AccountTotals& a = y.account(account);
      a.debit.legacy += fa.debit.legacy;
      a.credit.legacy += fa.credit.legacy;
    }
  }
}

}  // namespace

void readLegacy(Reconciliation& r, const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io) {
  LegacyReader general(r, directory, codepage, io);
  const std::vector<LegacyReader::Entry> entries = general.readGeneral();
  // Companies of different codes share no table: a few readers, each with its own tables, take a
  // share of the codes each, and their figures are added by code. A code given twice in the
  // register names the same directory, so both entries go to one reader, in register order: a
  // header warning of its tables is then given once, as the run gives it, however many readers.
  const std::size_t cores = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
  const std::size_t workers = std::max<std::size_t>(1, std::min(cores, entries.size() / 4));
  std::map<std::string_view, std::size_t> codeOrder;  // each code's place among the distinct codes
  for (const LegacyReader::Entry& e : entries) codeOrder.try_emplace(e.code, codeOrder.size());
  std::vector<std::vector<const LegacyReader::Entry*>> shares(workers);
  for (const LegacyReader::Entry& e : entries) shares[codeOrder[e.code] * workers / codeOrder.size()].push_back(&e);
  std::vector<Reconciliation> parts(workers);
  std::vector<std::thread> threads;
  const auto work = [&](std::size_t k) {
    LegacyReader reader(parts[k], directory, codepage, io);
    reader.headersSeen() = general.headersSeen();
    for (const LegacyReader::Entry* e : shares[k]) reader.readCompany(*e, parts[k].companies[e->code]);
  };
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back(work, k);
  work(0);
  for (std::thread& t : threads) t.join();
  for (Reconciliation& part : parts) {
    for (auto& [code, c] : part.companies) addLegacySide(r.companies[code], std::move(c));
    r.legacyFailed = r.legacyFailed || part.legacyFailed;
    r.legacyErrors.insert(r.legacyErrors.end(), part.legacyErrors.begin(), part.legacyErrors.end());
  }
}

void readIntegrationFile(Reconciliation& r, const std::string& path, legacy::FileIo& io) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!file) {
    if (status.error == legacy::FileError::NotFound) {
      r.fileMissing = true;
    } else {
      r.fileError = status.text;
    }
    return;
  }
  generator::LineReader reader(*file);
  generator::ReadLine line;
  CompanyFigures* company = nullptr;
  while (reader.next(line)) {
    if (!line.valid()) {
      ++r.invalidLines;
      if (r.invalidSamples.size() < kInvalidKept)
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
        if (r.invalidSamples.size() < kInvalidKept)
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
      if (!date->valid || !amount->valid) continue;
      YearFigures& y = company->years[date->kind == generator::ValueKind::Date ? date->date.year : 0];
      ++y.entries.file;
      y.amount.file += amount->number;
      y.account(trimRight(at(line.text(), kDebit))).debit.file += amount->number;
      y.account(trimRight(at(line.text(), kCredit))).credit.file += amount->number;
    }
  }
  r.fileLines = static_cast<std::int64_t>(reader.lines());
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
    for (auto& [year, fy] : f.years) {
      YearFigures& y = c.years[year];
      take(y.entries, fy.entries);
      take(y.amount, fy.amount);
      for (auto& [account, fa] : fy.accounts) {
        AccountTotals& a = y.account(account);
        take(a.debit, fa.debit);
        take(a.credit, fa.credit);
      }
    }
  }
}

}  // namespace

Reconciliation reconcileDirectory(const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io) {
  Reconciliation r;
  r.directory = generator::withTrailingSeparator(directory);
  // The two sides share nothing until they are set side by side: CTB.TXT is read meanwhile.
  Reconciliation fileSide;
  std::thread reader([&] { readIntegrationFile(fileSide, r.directory + "CTB.TXT", io); });
  readLegacy(r, r.directory, codepage, io);
  r.codepage = codepage;
  r.codepageNote = generator::codepageDisagreement(codepage, generator::surveyCodepage(io, r.directory));
  reader.join();
  mergeFileSide(r, std::move(fileSide));
  return r;
}

std::string formatCents(Cents value) {
  const bool negative = value < 0;
  legacy::UInt128 m = negative ? static_cast<legacy::UInt128>(-(value + 1)) + 1 : static_cast<legacy::UInt128>(value);
  const int cents = static_cast<int>(m % 100);
  m /= 100;
  std::string whole;
  int group = 0;
  do {
    if (group == 3) {
      whole.insert(whole.begin(), '.');
      group = 0;
    }
    whole.insert(whole.begin(), static_cast<char>('0' + static_cast<int>(m % 10)));
    m /= 10;
    ++group;
  } while (m != 0);
  std::string out = negative ? "-" : "";
  out += whole;
  out += ',';
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
  return out;
}

}  // namespace reconcile
