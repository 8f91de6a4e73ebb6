#include "generator/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#ifdef _WIN32
#include <io.h>
#define unlink _unlink
#else
#include <unistd.h>
#endif
#include <string>
#include <unordered_set>
#include <vector>

#include "generator/company.h"
#include "generator/formats.h"
#include "generator/records.h"
#include "legacy/tables.h"

namespace generator {

using legacy::Decimal;
using legacy::Table;
using legacy::TableBase;

std::string withTrailingSeparator(std::string directory) {
  if (directory.empty()) return std::string(1, kPathSeparator);
  const char last = directory.back();
  if (last != kPathSeparator && last != '/') directory += kPathSeparator;
  return directory;
}

namespace {

constexpr int kFirstJournalYear = 2010;
constexpr int kLastJournalYear = 2000;
constexpr std::size_t kLogLineLength = 300;
constexpr std::size_t kCaptionLength = 30;
constexpr std::string_view kOutputName = "CTB.TXT";
constexpr std::string_view kErrorTitle = "Erro na geração";

// Texts of one group of lines: its start log line, caption and completion text.
struct GroupTexts {
  std::string_view start;
  std::string_view caption;
  std::string_view completion;
};

constexpr GroupTexts k080{"Gerando registro do tipo 080.", "Histórico Geral", "Registro do tipo 080 gerado com sucesso."};
constexpr GroupTexts k090{"Gerando registro do tipo 090.", "Plano de Contas Geral",
                          "Registro do tipo 090 gerado com sucesso. "};
constexpr GroupTexts k100{"Gerando registro do tipo 100.", "Lançamento Padrão Geral",
                          "Registro do tipo 100 gerado com sucesso."};
constexpr GroupTexts k520{"Gerando registro do tipo 520.", "Histórico Individual",
                          "Registro do tipo 520 gerado com sucesso."};
constexpr GroupTexts k530{"   Gerando registro do tipo 530.", "Plano de Contas Individual",
                          "   Registro do tipo 530 gerado com sucesso."};
constexpr GroupTexts k540{"   Gerando registro do tipo 540.", "Lançamento Padrão Individual",
                          "   Registro do tipo 540 gerado com sucesso."};
constexpr std::string_view k550Start = "   Gerando registro do tipo 550.";
constexpr std::string_view k550Completion = "   Registro do tipo 550 gerado com sucesso.";
constexpr std::string_view k550Caption = "Lançamentos do ano ";

// Cuts UTF-8 text to at most n characters.
std::string_view cutUtf8(std::string_view s, std::size_t n) {
  std::size_t chars = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == n) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

std::string zeroPadded(std::int64_t value, int width) {
  std::string out(static_cast<std::size_t>(width), '0');
  formatZeroPadded(legacy::WholeNumber{value < 0, static_cast<legacy::UInt128>(value < 0 ? -value : value)},
                   out.data(), width);
  return out;
}

// Numeric order of two decimals, for the company register.
int compareDecimal(const Decimal& a, const Decimal& b) {
  const bool aNeg = a.negative && !a.isZero();
  const bool bNeg = b.negative && !b.isZero();
  if (aNeg != bNeg) return aNeg ? -1 : 1;
  legacy::UInt128 x = a.digits, y = b.digits;
  // Align the scales; digits of a column never come near the limits of 128 bits.
  for (int s = a.scale; s < b.scale; ++s) x *= 10;
  for (int s = b.scale; s < a.scale; ++s) y *= 10;
  const int magnitude = x < y ? -1 : (x > y ? 1 : 0);
  return aNeg ? -magnitude : magnitude;
}

std::string decimalText(const Decimal& d) {
  std::string digits;
  legacy::UInt128 v = d.digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(v % 10)));
    v /= 10;
  } while (v != 0);
  if (d.scale > 0) {
    while (digits.size() <= static_cast<std::size_t>(d.scale)) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - d.scale, '.');
  }
  return (d.negative && !d.isZero() ? "-" : "") + digits;
}

std::string_view issueReason(FieldIssue::Kind kind) {
  switch (kind) {
    case FieldIssue::Kind::Negative:
      return "é negativo; gravado com o sinal \"-\"";
    case FieldIssue::Kind::Overflow:
      return "não cabe na coluna; gravado como \"#\"";
    case FieldIssue::Kind::OddText:
      return "contém caracteres que não são dígitos; lidos apenas os dígitos";
  }
  return "";
}

}  // namespace

// An entry of the company register and the physical row it was loaded from.
struct RegisterEntry {
  QueEmpresa data;
  std::uint64_t row = 0;
};

class GenerationSession::Impl : public legacy::WarningReporter {
 public:
  Impl(std::string directory, Display& display, legacy::ErrorReporter& errors, RunOptions options,
       legacy::FileIo& io, OutputIo& output)
      : directory_(withTrailingSeparator(std::move(directory))),
        outputPath_(directory_ + std::string(kOutputName)),
        display_(display),
        errors_(errors),
        options_(options),
        io_(io),
        output_(output),
        tables_(io) {}

  ~Impl() override { close(); }

  bool open();
  RunResult run();
  void close();

  const std::string& directory() const { return directory_; }
  const std::string& outputPath() const { return outputPath_; }
  void setOptions(const RunOptions& options) { options_ = options; }

  void warning(std::string_view message) override;

 private:
  enum class Outcome { Ok, Failed, Fatal };

  std::string rootPath(const TableBase& table) const { return directory_ + std::string(table.decl().fileName); }
  std::string companyDirectory(const QueEmpresa& entry) const;
  bool companyCodeFits(const QueEmpresa& entry) const;
  bool companyDirectoryExists(const QueEmpresa& entry) const;
  bool fileExists(const std::string& path) const;
  // Closes a table whatever its open count, so that the next open really opens its bound file.
  static void closeFully(TableBase& table);
  bool reopen(TableBase& table, std::string path);

  void log(std::string_view line);
  void warnOnce(const std::string& message);
  void reportHeaderWarnings(const TableBase& table);
  void reportIssues(std::string_view where);
  bool writeLine();
  // Stops the run when a scan of `table` ended on a read error: rows not read are lines lost.
  bool readSucceeded(const TableBase& table);

  void beginGroup(std::string_view start, std::int64_t count, std::string_view caption);
  // Clear, rewind and one line per row read, until the read returns false. False when a line
  // could not be written or a row could not be read.
  template <class Rec, class Builder>
  bool scan(Table<Rec>& table, Builder build);
  template <class Rec, class Builder>
  bool group(Table<Rec>& table, const GroupTexts& texts, bool advancesOverall, Builder build);

  Outcome generalRecords();
  bool loadRegister();
  bool companyRecords(const RegisterEntry& entry);
  Outcome companyTables(const RegisterEntry& entry);
  Outcome journals(const RegisterEntry& entry);
  bool journalGroup(int year);
  void streamAll(bool on);

  std::string directory_;
  std::string outputPath_;  // formed once: the run writes every line to it
  Display& display_;
  legacy::ErrorReporter& errors_;
  RunOptions options_;
  legacy::FileIo& io_;
  OutputIo& output_;
  legacy::LegacyTables tables_;
  bool opened_ = false;

  // Run state, kept from one run to the next as the window keeps it.
  std::vector<RegisterEntry> register_;  // LOC:QUE_EMPRESA, in ascending code order
  std::int64_t lineCounter_ = 0;
  JournalLot lot_;

  // Per run.
  std::int64_t warnings_ = 0;
  std::int64_t lines_ = 0;
  std::unordered_set<std::string> warnedOnce_;
  Line line_{};
  FieldIssues issues_;
};

bool GenerationSession::Impl::open() {
  legacy::LegacyTables& t = tables_;
  TableBase* order[] = {&t.DIARIO_DOS, &t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS,
                        &t.PLANO_CONTAS};
  for (TableBase* table : order) table->bind(rootPath(*table));
  for (TableBase* table : order) {
    if (!table->open(errors_)) {
      close();
      return false;
    }
    opened_ = true;
  }
  return true;
}

void GenerationSession::Impl::close() {
  if (!opened_) return;
  legacy::LegacyTables& t = tables_;
  TableBase* order[] = {&t.DIARIO_DOS, &t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS,
                        &t.PLANO_CONTAS};
  for (TableBase* table : order) table->close();
  opened_ = false;
}

void GenerationSession::Impl::warning(std::string_view message) {
  ++warnings_;
  log(std::string("Aviso: ") + std::string(message));
}

void GenerationSession::Impl::warnOnce(const std::string& message) {
  if (warnedOnce_.insert(message).second) warning(message);
}

void GenerationSession::Impl::reportHeaderWarnings(const TableBase& table) {
  for (const std::string& message : table.headerWarnings()) warnOnce(message);
}

void GenerationSession::Impl::reportIssues(std::string_view where) {
  for (const FieldIssue& issue : issues_) {
    warning(std::string(where) + ", campo " + std::string(issue.field) + ": valor \"" +
            legacy::windows1252ToUtf8(issue.value) + "\" " + std::string(issueReason(issue.kind)) + ".");
  }
}

void GenerationSession::Impl::log(std::string_view line) { display_.addLogLine(cutUtf8(line, kLogLineLength)); }

bool GenerationSession::Impl::fileExists(const std::string& path) const {
  return io_.exists(legacy::resolvePath(io_, directory_, std::string_view(path).substr(directory_.size())));
}

std::string GenerationSession::Impl::companyDirectory(const QueEmpresa& entry) const {
  const legacy::WholeNumber code = entry.CODEMP.rounded(0);
  return directory_ + "EMP" + zeroPadded(static_cast<std::int64_t>(code.magnitude), 5) + kPathSeparator;
}

bool GenerationSession::Impl::companyDirectoryExists(const QueEmpresa& entry) const {
  const std::string dir = companyDirectory(entry);
  return io_.isDirectory(
      legacy::resolvePath(io_, directory_, std::string_view(dir).substr(directory_.size(), dir.size() - directory_.size() - 1)));
}

bool GenerationSession::Impl::companyCodeFits(const QueEmpresa& entry) const {
  const legacy::WholeNumber code = entry.CODEMP.rounded(0);
  return !(code.negative && code.magnitude != 0) && code.magnitude <= 99999;
}

void GenerationSession::Impl::closeFully(TableBase& table) {
  while (table.openCount() > 0) table.close();
}

bool GenerationSession::Impl::reopen(TableBase& table, std::string path) {
  closeFully(table);
  table.bind(std::move(path));
  return table.open(errors_);
}

bool GenerationSession::Impl::writeLine() {
  const std::string& path = outputPath_;
  const std::uint8_t status = GravaLinha(lineView(line_), path, output_);
  if (status != kGravaOk) {
    errors_.runError(kErrorTitle, "Não foi possível gravar a linha " + countText(lines_ + 1) + " em " + path +
                                      " (situação " + countText(status) +
                                      "). A geração foi interrompida; o arquivo contém apenas as linhas "
                                      "gravadas até aqui.");
    return false;
  }
  ++lines_;
  return true;
}

void GenerationSession::Impl::beginGroup(std::string_view start, std::int64_t count, std::string_view caption) {
  log(start);
  display_.setBarMaximum(Bar::Table, count);
  display_.setBarPosition(Bar::Table, 0);
  display_.setCaption(cutUtf8(caption, kCaptionLength));
}

bool GenerationSession::Impl::readSucceeded(const TableBase& table) {
  if (!table.readFailed()) return true;
  errors_.runError(kErrorTitle, "Não foi possível ler o registro " +
                                    countText(static_cast<std::int64_t>(table.recordNumber()) + 1) + " de " +
                                    table.openPath() +
                                    ". A geração foi interrompida; o arquivo contém apenas as linhas gravadas até aqui.");
  return false;
}

template <class Rec, class Builder>
bool GenerationSession::Impl::scan(Table<Rec>& table, Builder build) {
  lineCounter_ = 0;
  table.clear();
  table.rewind();
  reportHeaderWarnings(table);
  while (table.next()) {
    build(table.row(), line_, issues_);
    if (!issues_.empty()) {
      reportIssues(table.openPath() + ", registro " + countText(static_cast<std::int64_t>(table.recordNumber())));
    }
    if (!writeLine()) return false;
    ++lineCounter_;
    display_.advanceBar(Bar::Table);
  }
  return readSucceeded(table);
}

template <class Rec, class Builder>
bool GenerationSession::Impl::group(Table<Rec>& table, const GroupTexts& texts, bool advancesOverall,
                                    Builder build) {
  beginGroup(texts.start, table.count(), texts.caption);
  if (!scan(table, build)) return false;
  if (advancesOverall) display_.advanceBar(Bar::Overall);
  log(std::string(texts.completion) + countText(lineCounter_) + " de " + countText(table.count()));
  return true;
}

void GenerationSession::Impl::streamAll(bool on) {
  legacy::LegacyTables& t = tables_;
  TableBase* order[] = {&t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS, &t.PLANO_CONTAS};
  for (TableBase* table : order) on ? table->streamOn() : table->streamOff();
}

RunResult GenerationSession::Impl::run() {
  warnings_ = 0;
  lines_ = 0;
  warnedOnce_.clear();
  legacy::LegacyTables& t = tables_;
  TableBase* all[] = {&t.DIARIO_DOS, &t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS, &t.PLANO_CONTAS};
  for (TableBase* table : all) {
    table->setCodepage(options_.codepage);
    table->setWarningReporter(this);
  }
  auto finish = [&](RunResult::Status status) {
    streamAll(false);
    for (TableBase* table : all) table->setWarningReporter(nullptr);
    return RunResult{status, warnings_, lines_};
  };

  // A stale file must not stay under the new lines: appending to it would be announced as success.
  const std::string& output = outputPath();
  if (::unlink(output.c_str()) != 0 && errno != ENOENT) {
    const int code = errno;
    errors_.runError(kErrorTitle, "O arquivo " + output + " já existe e não pôde ser apagado: " +
                                      legacy::describeErrno(code) + ". Nenhuma linha foi gravada.");
    return finish(RunResult::Status::Failed);
  }

  for (TableBase* table : {static_cast<TableBase*>(&t.PLANO_CONTAS), static_cast<TableBase*>(&t.LANCAMENTO_PADRAO_DOS)}) {
    if (table->boundPath() != rootPath(*table) && !reopen(*table, rootPath(*table))) {
      return finish(RunResult::Status::Fatal);
    }
  }
  streamAll(true);
  display_.setBarMaximum(Bar::Overall, t.EMPRESAS_DOS.count());
  display_.clearLog();

  const auto failure = [](Outcome o) { return o == Outcome::Fatal ? RunResult::Status::Fatal : RunResult::Status::Failed; };
  if (const Outcome general = generalRecords(); general != Outcome::Ok) return finish(failure(general));

  log("Armazenando cadastro de empresas em memória.");
  register_.clear();
  if (!loadRegister()) return finish(RunResult::Status::Failed);

  for (const RegisterEntry& entry : register_) {
    if (!companyRecords(entry)) return finish(RunResult::Status::Failed);
    Outcome outcome = companyTables(entry);
    if (outcome == Outcome::Ok) outcome = journals(entry);
    if (outcome != Outcome::Ok) return finish(failure(outcome));
    display_.advanceBar(Bar::Overall);
  }

  if (warnings_ > 0) {
    log("Aviso: " + countText(warnings_) + " aviso(s) durante a geração.");
  }
  display_.completionNotice(warnings_);
  return finish(RunResult::Status::Success);
}

GenerationSession::Impl::Outcome GenerationSession::Impl::generalRecords() {
  build070(line_);
  if (!writeLine()) return Outcome::Failed;
  display_.advanceBar(Bar::Overall);

  legacy::LegacyTables& t = tables_;
  const bool ok =
      group(t.HISTORICO_DOS, k080, true,
            [](const legacy::HISDOS& r, Line& l, FieldIssues& i) { build080(r, l, i); }) &&
      group(t.PLANO_CONTAS, k090, true,
            [](const legacy::PLCDOS& r, Line& l, FieldIssues& i) { build090(r, l, i); }) &&
      group(t.LANCAMENTO_PADRAO_DOS, k100, true,
            [](const legacy::LANDOS& r, Line& l, FieldIssues& i) { build100(r, l, i); });
  return ok ? Outcome::Ok : Outcome::Failed;
}

bool GenerationSession::Impl::loadRegister() {
  Table<legacy::EMPDOS>& table = tables_.EMPRESAS_DOS;
  lineCounter_ = 0;
  table.clear();
  table.rewind();
  reportHeaderWarnings(table);
  // Inserting each row at its place in a vector would move the register once per row; a stable
  // sort of the rows as read puts them in the same order (equal codes in physical order) in
  // n log n, which a register of tens of thousands of companies needs.
  const auto byCode = [](const Decimal& a, const Decimal& b) { return compareDecimal(a, b) < 0; };
  std::map<Decimal, std::uint64_t, decltype(byCode)> lastRowOfCode(byCode);
  while (table.next()) {
    RegisterEntry entry{entryFromRow(table.row()), table.recordNumber()};
    const auto [seen, isNew] = lastRowOfCode.try_emplace(entry.data.CODEMP, entry.row);
    if (!isNew) {
      warning(table.openPath() + ", registro " + countText(static_cast<std::int64_t>(entry.row)) +
              ": código de empresa " + decimalText(entry.data.CODEMP) + " repetido (também no registro " +
              countText(static_cast<std::int64_t>(seen->second)) + "); as duas empresas são geradas.");
      seen->second = entry.row;
    }
    register_.push_back(std::move(entry));
    ++lineCounter_;
  }
  std::stable_sort(register_.begin(), register_.end(), [&](const RegisterEntry& a, const RegisterEntry& b) {
    return byCode(a.data.CODEMP, b.data.CODEMP);
  });
  if (!readSucceeded(table)) return false;
  log(countText(lineCounter_) + " empresas armazenada em memória dos " + countText(table.count()) +
      " existentes no arquivo.");
  return true;
}

bool GenerationSession::Impl::companyRecords(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  // Formed only when there is something to report: the common company needs no text of its place.
  const auto where = [&] {
    return tables_.EMPRESAS_DOS.openPath() + ", registro " + countText(static_cast<std::int64_t>(entry.row));
  };
  build500(company, line_, issues_);
  if (!issues_.empty()) reportIssues(where());
  if (!writeLine()) return false;

  char code[5];
  formatSpacePadded(company.CODEMP.rounded(0), code, 5);
  log("Registro do tipo 500 da empresa " + std::string(code, 5) + " - " +
      legacy::windows1252ToUtf8(company.RAZAO.trimmed()) + " gerado com sucesso.");

  if (!company.REPRES.isBlank()) {
    build506(company, line_, issues_);
    if (!issues_.empty()) reportIssues(where());
    if (!writeLine()) return false;
    log("   Registro do tipo 506 da empresa gerado com sucesso.");
  }
  if (!companyCodeFits(company)) {
    warning(where() + ": código de empresa " + decimalText(company.CODEMP) +
            " não cabe em cinco dígitos; o diretório da empresa não é lido.");
  }
  return true;
}

GenerationSession::Impl::Outcome GenerationSession::Impl::companyTables(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  if (company.PLANO.view() != "I") return Outcome::Ok;

  legacy::LegacyTables& t = tables_;
  if (!group(t.HISTORICO_DOS, k520, true,
             [](const legacy::HISDOS& r, Line& l, FieldIssues& i) { build520(r, l, i); })) {
    return Outcome::Failed;
  }
  if (!companyCodeFits(company)) return Outcome::Ok;

  const std::string dir = companyDirectory(company);
  t.LANCAMENTO_PADRAO_DOS.bind(dir + std::string(legacy::LANDOS::kDecl.fileName));
  t.PLANO_CONTAS.bind(dir + std::string(legacy::PLCDOS::kDecl.fileName));
  // Without its own chart the company keeps the tables on their previous files.
  if (!fileExists(t.PLANO_CONTAS.boundPath())) return Outcome::Ok;

  closeFully(t.PLANO_CONTAS);
  closeFully(t.LANCAMENTO_PADRAO_DOS);
  if (!t.PLANO_CONTAS.open(errors_) || !t.LANCAMENTO_PADRAO_DOS.open(errors_)) return Outcome::Fatal;
  t.PLANO_CONTAS.streamOn();
  t.LANCAMENTO_PADRAO_DOS.streamOn();
  const bool ok =
      group(t.PLANO_CONTAS, k530, false,
            [](const legacy::PLCDOS& r, Line& l, FieldIssues& i) { build530(r, l, i); }) &&
      group(t.LANCAMENTO_PADRAO_DOS, k540, false,
            [](const legacy::LANDOS& r, Line& l, FieldIssues& i) { build540(r, l, i); });
  t.PLANO_CONTAS.streamOff();
  t.LANCAMENTO_PADRAO_DOS.streamOff();
  return ok ? Outcome::Ok : Outcome::Failed;
}

GenerationSession::Impl::Outcome GenerationSession::Impl::journals(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  Table<legacy::DIADOS>& journal = tables_.DIARIO_DOS;
  journal.close();
  // Without its company directory no journal can exist: one look-up instead of eleven.
  if (companyCodeFits(company) && companyDirectoryExists(company)) {
    const std::string dir = companyDirectory(company);
    for (int year = kFirstJournalYear; year >= kLastJournalYear; --year) {
      journal.bind(dir + zeroPadded(year, 4) + kPathSeparator + std::string(legacy::DIADOS::kDecl.fileName));
      // Tested before any open: an open would create the missing journal.
      if (!fileExists(journal.boundPath())) continue;
      if (!journal.open(errors_)) return Outcome::Fatal;
      journal.streamOn();
      const bool ok = journalGroup(year);
      journal.streamOff();
      if (!ok) return Outcome::Failed;
      if (year == kLastJournalYear) return Outcome::Ok;  // stays open on the year 2000 table
      journal.close();
    }
  }
  journal.bind(rootPath(journal));
  return journal.open(errors_) ? Outcome::Ok : Outcome::Fatal;
}

bool GenerationSession::Impl::journalGroup(int year) {
  Table<legacy::DIADOS>& table = tables_.DIARIO_DOS;
  beginGroup(k550Start, table.count(), std::string(k550Caption) + zeroPadded(year, 4));
  lot_.startTable();
  const bool ok = scan(table, [this](const legacy::DIADOS& row, Line& line, FieldIssues& issues) {
    build550(row, lot_, line, issues);
  });
  if (!ok) return false;
  log(std::string(k550Completion) + countText(lineCounter_));
  return true;
}

GenerationSession::GenerationSession(std::string directory, Display& display, legacy::ErrorReporter& errors,
                                     RunOptions options, legacy::FileIo& io, OutputIo& output)
    : impl_(std::make_unique<Impl>(std::move(directory), display, errors, options, io, output)) {}

GenerationSession::~GenerationSession() = default;

bool GenerationSession::open() { return impl_->open(); }
RunResult GenerationSession::run() { return impl_->run(); }
void GenerationSession::close() { impl_->close(); }
const std::string& GenerationSession::directory() const { return impl_->directory(); }
std::string GenerationSession::outputPath() const { return impl_->outputPath(); }
void GenerationSession::setOptions(const RunOptions& options) { impl_->setOptions(options); }

}  // namespace generator
