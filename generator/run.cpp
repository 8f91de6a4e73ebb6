#include "generator/run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "generator/company.h"
#include "generator/formats.h"
#include "generator/inventory.h"
#include "generator/records.h"
#include "generator/walk.h"
#include "legacy/tables.h"

namespace generator {

using legacy::Table;
using legacy::TableBase;

namespace {

constexpr std::string_view kErrorTitle = "Erro na geração";

// Texts of one group of lines: its start log line, caption and completion text.
struct GroupTexts {
  std::string_view start;
  std::string_view caption;
  std::string_view completion;
};

constexpr GroupTexts k080Texts{"Gerando registro do tipo 080.", "Histórico Geral", "Registro do tipo 080 gerado com sucesso."};
constexpr GroupTexts k090Texts{"Gerando registro do tipo 090.", "Plano de Contas Geral",
                          "Registro do tipo 090 gerado com sucesso. "};
constexpr GroupTexts k100Texts{"Gerando registro do tipo 100.", "Lançamento Padrão Geral",
                          "Registro do tipo 100 gerado com sucesso."};
constexpr GroupTexts k520Texts{"Gerando registro do tipo 520.", "Histórico Individual",
                          "Registro do tipo 520 gerado com sucesso."};
constexpr GroupTexts k530Texts{"   Gerando registro do tipo 530.", "Plano de Contas Individual",
                          "   Registro do tipo 530 gerado com sucesso."};
constexpr GroupTexts k540Texts{"   Gerando registro do tipo 540.", "Lançamento Padrão Individual",
                          "   Registro do tipo 540 gerado com sucesso."};
// The journal groups: the caption is followed by the year.
constexpr GroupTexts k550Texts{"   Gerando registro do tipo 550.", "Lançamentos do ano ",
                               "   Registro do tipo 550 gerado com sucesso."};

}  // namespace

// An entry of the company register and the physical row it was loaded from.
struct RegisterEntry {
  QueEmpresa data;
  std::uint64_t row = 0;
};

class GenerationSession::Impl : public legacy::WarningReporter {
 public:
  Impl(std::string directory, Display& display, legacy::ErrorReporter& errors, RunOptions options,
       legacy::FileIo& io)
      : directory_(withTrailingSeparator(std::move(directory))),
        outputPath_(walk::outputPath(directory_)),
        display_(display),
        errors_(errors),
        options_(options),
        io_(io),
        tables_(io),
        appender_(io) {}

  ~Impl() override { close(); }

  bool open();
  RunResult run();
  void close();

  const std::string& directory() const { return directory_; }
  const std::string& outputPath() const { return outputPath_; }
  void setOptions(const RunOptions& options) { options_ = options; }

  // An "Aviso: " line of the log, counted.
  void warning(std::string_view message);
  void finding(const legacy::Finding& f) override;

 private:
  // What a phase ends with, in the run's own words: Success lets the run go on.
  using Status = RunResult::Status;

  std::string rootPath(const TableBase& table) const { return walk::rootTable(directory_, table.decl()); }
  // What stands at `path` below the directory, found case-insensitively. False when that could
  // not be checked: the run error has been reported, and the run stops.
  bool probe(const std::string& path, legacy::Presence& found);
  // Takes the directory for this run; nullptr, with the run error reported, when another run
  // holds it or it cannot be locked.
  std::unique_ptr<legacy::DirectoryLock> lockDirectory();
  // Closes a table whatever its open count, so that the next open really opens its bound file.
  static void closeFully(TableBase& table);
  bool reopen(TableBase& table, std::string path);

  void log(std::string_view line);
  // A header finding, once per run for each file and column whatever the number of scans.
  void warnOnce(const legacy::Finding& f);
  void reportHeaderWarnings(const TableBase& table);
  // The records a scan that reached its end did not deliver, once per run for each file.
  void reportLostRecords(const TableBase& table);
  // The issues of the line just built from this record.
  void reportIssues(const std::string& file, std::uint64_t record);
  bool writeLine();
  // Whether CTB.TXT is still the file the run writes; false, with the run error reported, when
  // it was removed, replaced or changed by someone else.
  bool outputIsTheRunsOwn();
  // The end of the writing: CTB.TXT checked and closed. False, with the run error reported,
  // when the run must not announce success.
  bool finishOutput();
  // Stops the run when a scan of `table` ended on a read error: rows not read are lines lost.
  bool readSucceeded(const TableBase& table);

  void beginGroup(std::string_view start, std::int64_t count, std::string_view caption);
  // Clear, rewind and one line per row read, until the read returns false: the number of lines
  // written. Nothing when a line could not be written or a row could not be read (the run error
  // has been reported).
  template <class Rec, class Builder>
  std::optional<std::int64_t> scan(Table<Rec>& table, Builder build);
  template <class Rec, class Builder>
  bool group(Table<Rec>& table, const GroupTexts& texts, bool advancesOverall, Builder build);

  Status generalRecords();
  Status loadRegister();
  Status companyRecords(const RegisterEntry& entry);
  Status companyTables(const RegisterEntry& entry);
  Status journals(const RegisterEntry& entry);
  // The journals below the company directories that the walk did not read, each a loss.
  void reportUnwalkedJournals();
  bool journalGroup(int year);
  void streamAll(bool on);

  std::string directory_;
  std::string outputPath_;  // formed once: the run writes every line to it
  Display& display_;
  legacy::ErrorReporter& errors_;
  RunOptions options_;
  legacy::FileIo& io_;
  legacy::LegacyTables tables_;
  bool opened_ = false;

  // Run state, kept from one run to the next as the window keeps it.
  std::vector<RegisterEntry> register_;  // LOC:QUE_EMPRESA, in ascending code order
  JournalLot lot_;

  // Per run.
  std::int64_t warnings_ = 0;
  legacy::LossCount losses_;
  std::int64_t lines_ = 0;
  std::unordered_set<std::string> warnedOnce_;
  EndedLine<kLineWidth> line_{};  // the line with its CR LF after it: one write, no copy
  LineAppender appender_;         // CTB.TXT, open from the run's first line to its end
  bool checkOutput_ = false;      // a group begins: look at CTB.TXT before its first line
  FieldIssues issues_;
};

bool GenerationSession::Impl::open() {
  const auto order = walk::rootTables(tables_);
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
  for (TableBase* table : walk::rootTables(tables_)) table->close();
  opened_ = false;
}

void GenerationSession::Impl::warning(std::string_view message) {
  ++warnings_;
  log(std::string("Aviso: ") + std::string(message));
}

void GenerationSession::Impl::finding(const legacy::Finding& f) {
  losses_.add(f);
  warning(legacy::describe(f));
}

void GenerationSession::Impl::warnOnce(const legacy::Finding& f) {
  if (warnedOnce_.insert(legacy::describe(f)).second) finding(f);
}

void GenerationSession::Impl::reportHeaderWarnings(const TableBase& table) {
  for (const legacy::Finding& f : table.headerWarnings()) warnOnce(f);
}

void GenerationSession::Impl::reportLostRecords(const TableBase& table) {
  for (const legacy::Finding& f : table.lostRecords()) warnOnce(f);
}

void GenerationSession::Impl::reportIssues(const std::string& file, std::uint64_t record) {
  for (const FieldIssue& issue : issues_) {
    finding(findingOf(issue, file, record));
  }
}

// Every log line goes through here, and many carry outside text (names, paths, values): one
// log event stays one line whatever that text holds.
void GenerationSession::Impl::log(std::string_view line) {
  display_.addLogLine(legacy::cutUtf8(legacy::visibleText(line), kLogLineLength));
}

bool GenerationSession::Impl::probe(const std::string& path, legacy::Presence& found) {
  const walk::Found f = walk::probeBelow(io_, directory_, path);
  const legacy::Probe& p = f.probe;
  if (!p.status.ok()) {
    errors_.runError(kErrorTitle, "Não foi possível verificar se " + f.path + " existe: " + p.status.text +
                                      ". A geração foi interrompida; o arquivo contém apenas as linhas gravadas "
                                      "até aqui.");
    return false;
  }
  found = p.presence;
  return true;
}

std::unique_ptr<legacy::DirectoryLock> GenerationSession::Impl::lockDirectory() {
  legacy::FileStatus status;
  std::unique_ptr<legacy::DirectoryLock> hold = io_.lockDirectory(directory_, status);
  if (hold) return hold;
  if (status.error == legacy::FileError::InUse) {
    errors_.runError(kErrorTitle, "Já há uma geração em andamento no diretório " + directory_ +
                                      " (em outra janela ou em outro programa). Aguarde o fim dela e tente de "
                                      "novo. Nenhuma linha foi gravada.");
  } else {
    errors_.runError(kErrorTitle, "Não foi possível reservar o diretório " + directory_ +
                                      " para a geração: " + status.text + ". Nenhuma linha foi gravada.");
  }
  return nullptr;
}

void GenerationSession::Impl::closeFully(TableBase& table) {
  while (table.openCount() > 0) table.close();
}

bool GenerationSession::Impl::reopen(TableBase& table, std::string path) {
  closeFully(table);
  table.bind(std::move(path));
  return table.open(errors_);
}

namespace {

// What a failed GravaLinha status means, for the operator.
std::string_view gravaFailure(std::uint8_t status) {
  switch (status) {
    case kGravaOpenFailed:
      return "o arquivo não pôde ser aberto nem criado";
    case kGravaShortWrite:
      return "a linha não foi gravada inteira";
    case kGravaCloseFailed:
      return "o arquivo não pôde ser fechado";
    case kGravaSeekFailed:
      return "não foi possível ir ao fim do arquivo";
  }
  return "falha desconhecida";
}

}  // namespace

bool GenerationSession::Impl::writeLine() {
  // Once per group, so that a CTB.TXT removed or replaced while the run holds it open stops the
  // run soon, and not only at its end.
  if (std::exchange(checkOutput_, false) && !outputIsTheRunsOwn()) return false;
  legacy::FileStatus failure;
  const std::uint8_t status = appender_.append(line_, &failure);
  if (status != kGravaOk) {
    if (appender_.survived()) {
      errors_.runError(kErrorTitle, "O arquivo " + outputPath_ +
                                        " continua lá depois de apagado: outro programa o mantém aberto (um "
                                        "visualizador, um indexador ou um antivírus). Feche esse programa e gere de "
                                        "novo. O arquivo antigo ficou como estava; nenhuma linha foi gravada.");
      return false;
    }
    errors_.runError(kErrorTitle, "Não foi possível gravar a linha " + countText(lines_ + 1) + " em " + outputPath_ +
                                      ": " + std::string(gravaFailure(status)) +
                                      (failure.ok() ? std::string() : ": " + failure.text) +
                                      " (situação " + countText(status) +
                                      "). A geração foi interrompida; o arquivo contém apenas as linhas "
                                      "gravadas até aqui.");
    return false;
  }
  ++lines_;
  return true;
}

bool GenerationSession::Impl::outputIsTheRunsOwn() {
  legacy::FileStatus failure;
  const TargetCheck found = appender_.check(&failure);
  if (found == TargetCheck::Same) return true;
  const std::string lines = countText(lines_) + " linha(s) gravada(s)";
  if (found == TargetCheck::NotChecked) {
    errors_.runError(kErrorTitle, "Não foi possível verificar se o arquivo " + outputPath_ +
                                      " ainda é o que a geração grava: " + failure.text +
                                      ". A geração foi interrompida depois de " + lines + "; gere o arquivo de novo.");
    return false;
  }
  std::string what;
  switch (found) {
    case TargetCheck::Removed:
      what = "não há mais arquivo com esse nome";
      break;
    case TargetCheck::Replaced:
      what = "há outro arquivo ou um diretório com esse nome";
      break;
    default:
      what = "o arquivo tem " + countText(appender_.foundSize()) + " bytes, e a geração gravou " +
             countText(appender_.written());
      break;
  }
  errors_.runError(kErrorTitle, "O arquivo " + outputPath_ + " foi apagado ou substituído durante a geração (" + what +
                                    "). A geração foi interrompida: as " + lines +
                                    " não estão inteiras nesse arquivo; gere o arquivo de novo.");
  return false;
}

bool GenerationSession::Impl::finishOutput() {
  if (!outputIsTheRunsOwn()) return false;
  legacy::FileStatus failure;
  if (appender_.close(&failure) != kGravaOk) {
    errors_.runError(kErrorTitle, "Não foi possível gravar o arquivo " + outputPath_ + " até o fim: " +
                                      std::string(gravaFailure(kGravaCloseFailed)) + ": " + failure.text +
                                      " (situação " +
                                      countText(kGravaCloseFailed) +
                                      "). As linhas gravadas podem não estar todas no arquivo; gere o arquivo de "
                                      "novo.");
    return false;
  }
  return true;
}

void GenerationSession::Impl::beginGroup(std::string_view start, std::int64_t count, std::string_view caption) {
  checkOutput_ = true;
  log(start);
  display_.setBarMaximum(Bar::Table, count);
  display_.setBarPosition(Bar::Table, 0);
  display_.setCaption(legacy::cutUtf8(caption, kCaptionLength));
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
std::optional<std::int64_t> GenerationSession::Impl::scan(Table<Rec>& table, Builder build) {
  std::int64_t lines = 0;  // the line counter
  table.clear();
  table.rewind();
  reportHeaderWarnings(table);
  while (table.next()) {
    build(table.row(), line_, issues_);
    if (!issues_.empty()) reportIssues(table.openPath(), table.recordNumber());
    if (!writeLine()) return std::nullopt;
    ++lines;
    display_.advanceBar(Bar::Table);
  }
  if (!readSucceeded(table)) return std::nullopt;
  reportLostRecords(table);
  return lines;
}

template <class Rec, class Builder>
bool GenerationSession::Impl::group(Table<Rec>& table, const GroupTexts& texts, bool advancesOverall,
                                    Builder build) {
  beginGroup(texts.start, table.count(), texts.caption);
  const std::optional<std::int64_t> lines = scan(table, build);
  if (!lines) return false;
  if (advancesOverall) display_.advanceBar(Bar::Overall);
  log(std::string(texts.completion) + countText(*lines) + " de " + countText(table.count()));
  return true;
}

void GenerationSession::Impl::streamAll(bool on) {
  legacy::LegacyTables& t = tables_;
  TableBase* order[] = {&t.EMPRESAS_DOS, &t.HISTORICO_DOS, &t.LANCAMENTO_PADRAO_DOS, &t.PLANO_CONTAS};
  for (TableBase* table : order) on ? table->streamOn() : table->streamOff();
}

RunResult GenerationSession::Impl::run() {
  warnings_ = 0;
  losses_ = {};
  lines_ = 0;
  warnedOnce_.clear();
  legacy::LegacyTables& t = tables_;
  const auto all = walk::rootTables(t);
  for (TableBase* table : all) {
    table->setCodepage(options_.codepage);
    table->setWarningReporter(this);
  }
  auto finish = [&](RunResult::Status status) {
    appender_.close();
    checkOutput_ = false;
    streamAll(false);
    for (TableBase* table : all) table->setWarningReporter(nullptr);
    return RunResult{status, warnings_, losses_, lines_};
  };

  // One run at a time per directory: taken before the old file goes, held until the run is over.
  const std::unique_ptr<legacy::DirectoryLock> hold = lockDirectory();
  if (!hold) return finish(RunResult::Status::Failed);

  // A stale file must not stay under the new lines: appending to it would be announced as success.
  const std::string& output = outputPath();
  appender_.reset(OutputTarget(output));
  const OutputTarget& target = appender_.target();
  // A path the system cannot take is still asked about, for the system's own reason.
  if (const legacy::FileStatus removed = io_.remove(target.valid() ? target.name() : output.c_str());
      !removed.ok() && removed.error != legacy::FileError::NotFound) {
    const bool stays = removed.error == legacy::FileError::AccessDenied || removed.error == legacy::FileError::NotAFile;
    errors_.runError(kErrorTitle, (stays ? "O arquivo " + output + " já existe e não pôde ser apagado: "
                                         : "Não foi possível verificar se o arquivo " + output + " existe: ") +
                                      removed.text + ". Nenhuma linha foi gravada.");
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

  if (const Status general = generalRecords(); general != Status::Success) return finish(general);

  log("Armazenando cadastro de empresas em memória.");
  register_.clear();
  if (const Status load = loadRegister(); load != Status::Success) return finish(load);

  for (const RegisterEntry& entry : register_) {
    Status status = companyRecords(entry);
    if (status == Status::Success) status = companyTables(entry);
    if (status == Status::Success) status = journals(entry);
    if (status != Status::Success) return finish(status);
    display_.advanceBar(Bar::Overall);
  }

  reportUnwalkedJournals();
  if (!finishOutput()) return finish(RunResult::Status::Failed);

  // The last lines of the log, which the console shows last: the losses by kind, then the count
  // of all warnings.
  const std::vector<std::string> losses = legacy::lossSummary(losses_);
  for (const std::string& line : losses) log(line);
  if (!losses.empty()) {
    log("Cada perda está numa linha \"Aviso: \" acima; a conferência (botão \"Conferência\" ou ctbgen --conferir) "
        "lista todas, com tabela, registro, campo e valor.");
  }
  if (warnings_ > 0) {
    log("Aviso: " + countText(warnings_) + " aviso(s) durante a geração.");
  }
  display_.completionNotice(warnings_, losses_);
  return finish(RunResult::Status::Success);
}

RunResult::Status GenerationSession::Impl::generalRecords() {
  build070(line_);
  if (!writeLine()) return Status::Failed;
  display_.advanceBar(Bar::Overall);

  legacy::LegacyTables& t = tables_;
  const bool ok =
      group(t.HISTORICO_DOS, k080Texts, true,
            [](const legacy::HISDOS& r, Line& l, FieldIssues& i) { build080(r, l, i); }) &&
      group(t.PLANO_CONTAS, k090Texts, true,
            [](const legacy::PLCDOS& r, Line& l, FieldIssues& i) { build090(r, l, i); }) &&
      group(t.LANCAMENTO_PADRAO_DOS, k100Texts, true,
            [](const legacy::LANDOS& r, Line& l, FieldIssues& i) { build100(r, l, i); });
  return ok ? Status::Success : Status::Failed;
}

RunResult::Status GenerationSession::Impl::loadRegister() {
  Table<legacy::EMPDOS>& table = tables_.EMPRESAS_DOS;
  std::int64_t loaded = 0;  // the line counter, counting companies here
  table.clear();
  table.rewind();
  reportHeaderWarnings(table);
  // A code given twice: the later rows are left out of the register, each with a warning. What a
  // row's fields hold is told only once the row is kept: a row left out reaches the file in no
  // field, so an odd value in it is no loss of its own.
  struct HeldFindings : legacy::WarningReporter {
    std::vector<legacy::Finding> held;
    void finding(const legacy::Finding& f) override { held.push_back(f); }
  } rowFindings;
  table.setWarningReporter(&rowFindings);
  FirstOfCode firstOfCode;
  while (table.next()) {
    RegisterEntry entry{entryFromRow(table.row()), table.recordNumber()};
    if (const std::optional<std::size_t> kept = firstOfCode.add(entry.data, register_.size())) {
      rowFindings.held.clear();
      const RegisterEntry& first = register_[*kept];
      finding(duplicateCodeFinding(table.openPath(), first.data, first.row, entry.data, entry.row));
      continue;
    }
    for (const legacy::Finding& f : rowFindings.held) finding(f);
    rowFindings.held.clear();
    register_.push_back(std::move(entry));
    ++loaded;
  }
  table.setWarningReporter(this);
  // Inserting each row at its place in a vector would move the register once per row; a stable
  // sort of the rows as read puts them in the same order in n log n, which a register of tens of
  // thousands of companies needs.
  std::stable_sort(register_.begin(), register_.end(), [](const RegisterEntry& a, const RegisterEntry& b) {
    return walk::comesBefore(a.data, b.data);
  });
  if (!readSucceeded(table)) return Status::Failed;
  reportLostRecords(table);
  log(countText(loaded) + " empresas armazenada em memória dos " + countText(table.count()) +
      " existentes no arquivo.");
  return Status::Success;
}

RunResult::Status GenerationSession::Impl::companyRecords(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  const std::string& file = tables_.EMPRESAS_DOS.openPath();
  build500(company, line_, issues_);
  if (!issues_.empty()) reportIssues(file, entry.row);
  if (!writeLine()) return Status::Failed;

  char code[5];
  if (formatSpacePadded(company.CODEMP.rounded(0), code, 5) != FormatProblem::None) {
    finding(legacy::Finding{legacy::Finding::Kind::LogCode, file, entry.row, {}, company.CODEMP.text(),
                            std::string(code, 5), {}});
  }
  log("Registro do tipo 500 da empresa " + std::string(code, 5) + " - " +
      legacy::windows1252ToUtf8(company.RAZAO.trimmed()) + " gerado com sucesso.");

  if (!company.REPRES.isBlank()) {
    build506(company, line_, issues_);
    if (!issues_.empty()) reportIssues(file, entry.row);
    if (!writeLine()) return Status::Failed;
    log("   Registro do tipo 506 da empresa gerado com sucesso.");
  }
  if (!companyCodeFits(company)) {
    finding(legacy::Finding{legacy::Finding::Kind::CodeTooLarge, file, entry.row, {}, company.CODEMP.text(), {}, {}});
  }
  return Status::Success;
}

RunResult::Status GenerationSession::Impl::companyTables(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  if (!walk::keepsOwnChart(company)) return Status::Success;

  legacy::LegacyTables& t = tables_;
  if (!group(t.HISTORICO_DOS, k520Texts, true,
             [](const legacy::HISDOS& r, Line& l, FieldIssues& i) { build520(r, l, i); })) {
    return Status::Failed;
  }
  if (!companyCodeFits(company)) return Status::Success;

  t.LANCAMENTO_PADRAO_DOS.bind(walk::companyTable(directory_, company, legacy::LANDOS::kDecl));
  t.PLANO_CONTAS.bind(walk::companyTable(directory_, company, legacy::PLCDOS::kDecl));
  // Without its own chart the company keeps the tables on their previous files.
  legacy::Presence chart;
  if (!probe(t.PLANO_CONTAS.boundPath(), chart)) return Status::Failed;
  if (chart == legacy::Presence::Missing) return Status::Success;

  closeFully(t.PLANO_CONTAS);
  closeFully(t.LANCAMENTO_PADRAO_DOS);
  if (!t.PLANO_CONTAS.open(errors_) || !t.LANCAMENTO_PADRAO_DOS.open(errors_)) return Status::Fatal;
  t.PLANO_CONTAS.streamOn();
  t.LANCAMENTO_PADRAO_DOS.streamOn();
  const bool ok =
      group(t.PLANO_CONTAS, k530Texts, false,
            [](const legacy::PLCDOS& r, Line& l, FieldIssues& i) { build530(r, l, i); }) &&
      group(t.LANCAMENTO_PADRAO_DOS, k540Texts, false,
            [](const legacy::LANDOS& r, Line& l, FieldIssues& i) { build540(r, l, i); });
  t.PLANO_CONTAS.streamOff();
  t.LANCAMENTO_PADRAO_DOS.streamOff();
  return ok ? Status::Success : Status::Failed;
}

RunResult::Status GenerationSession::Impl::journals(const RegisterEntry& entry) {
  const QueEmpresa& company = entry.data;
  Table<legacy::DIADOS>& journal = tables_.DIARIO_DOS;
  journal.close();
  // Without its company directory no journal can exist: one look-up instead of eleven.
  legacy::Presence directory = legacy::Presence::Missing;
  if (companyCodeFits(company) && !probe(walk::companyDirectory(directory_, company), directory)) return Status::Failed;
  if (directory == legacy::Presence::Directory) {
    for (int year = kFirstJournalYear; year >= kLastJournalYear; --year) {
      journal.bind(walk::journal(directory_, company, year));
      // Tested before any open: an open would create the missing journal.
      legacy::Presence table;
      if (!probe(journal.boundPath(), table)) return Status::Failed;
      if (table == legacy::Presence::Missing) continue;
      if (!journal.open(errors_)) return Status::Fatal;
      journal.streamOn();
      const bool ok = journalGroup(year);
      journal.streamOff();
      if (!ok) return Status::Failed;
      if (year == kLastJournalYear) return Status::Success;  // stays open on the year 2000 table
      journal.close();
    }
  }
  journal.bind(rootPath(journal));
  return journal.open(errors_) ? Status::Success : Status::Fatal;
}

void GenerationSession::Impl::reportUnwalkedJournals() {
  std::set<std::string> walked;
  for (const RegisterEntry& entry : register_)
    if (companyCodeFits(entry.data)) walked.insert(companyDirectoryName(entry.data));
  // The register is read again for its deleted rows only when a directory has no live row.
  std::optional<std::set<std::string>> deletedRows;
  const auto deleted = [&](const std::string& name) {
    if (!deletedRows) deletedRows = deletedRowDirectories(io_, tables_.EMPRESAS_DOS.openPath());
    return deletedRows->count(name) > 0;
  };
  for (const UnwalkedJournal& journal : unwalkedJournals(io_, directory_, walked, deleted)) {
    if (const std::optional<legacy::Finding> f = unwalkedJournalFinding(io_, journal)) finding(*f);
  }
}

bool GenerationSession::Impl::journalGroup(int year) {
  Table<legacy::DIADOS>& table = tables_.DIARIO_DOS;
  beginGroup(k550Texts.start, table.count(), std::string(k550Texts.caption) + journalYearName(year));
  lot_.startTable();
  // The entries are built one after the other in line_: its constant columns are written once.
  prepare550(line_);
  const std::optional<std::int64_t> lines = scan(table, [this](const legacy::DIADOS& row, Line& line, FieldIssues& issues) {
    build550Prepared(row, lot_, line, issues);
  });
  if (!lines) return false;
  log(std::string(k550Texts.completion) + countText(*lines));
  return true;
}

GenerationSession::GenerationSession(std::string directory, Display& display, legacy::ErrorReporter& errors,
                                     RunOptions options, legacy::FileIo& io)
    : impl_(std::make_unique<Impl>(std::move(directory), display, errors, options, io)) {}

GenerationSession::~GenerationSession() = default;

bool GenerationSession::open() { return impl_->open(); }
RunResult GenerationSession::run() { return impl_->run(); }
void GenerationSession::close() { impl_->close(); }
const std::string& GenerationSession::directory() const { return impl_->directory(); }
std::string GenerationSession::outputPath() const { return impl_->outputPath(); }
void GenerationSession::setOptions(const RunOptions& options) { impl_->setOptions(options); }

}  // namespace generator
