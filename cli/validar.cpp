// ctbgen --validar: every line of a CTB.TXT checked by the layout of its record type and by its
// place in the file, so that a file passes exactly when the generator could have written it.

#include <algorithm>
#include <array>
#include <cstdio>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "cli/line_fields.h"
#include "cli/validation.h"
#include "cli/readback_commands.h"
#include "cli/console_display.h"
#include "cli/table_output.h"
#include "generator/line_reader.h"
#include "legacy/file_io.h"

namespace cli {

namespace {

constexpr int kExitInvalid = 1;
// A valid file with losses: the run's own code for a generation that warned.
constexpr int kExitLosses = 3;

struct Tally {
  std::uint64_t lines = 0;
  std::uint64_t invalid = 0;
  std::uint64_t withLosses = 0;
  void add(const generator::ReadLine& line) {
    ++lines;
    invalid += line.valid() ? 0 : 1;
    withLosses += line.losses().empty() ? 0 : 1;
  }
  void add(const Tally& other) {
    lines += other.lines;
    invalid += other.invalid;
    withLosses += other.withLosses;
  }
};

// A company of the summary: the lines from its 500 line to the next one.
struct CompanyTally {
  std::string label;
  Tally tally;
};

// How the summary names the company of a line: its code as the 500 line holds it, marked when
// that code holds no value, so that the lines after an unreadable 500 never join the company
// before it.
std::string companyLabel(const generator::ReadLine& line) {
  if (line.companyLine() == 0) return "(antes da primeira empresa)";
  std::string label = shownValue(line.companyCode());
  if (line.company() < 0 && (line.companyCode().empty() || line.companyCode()[0] != '-'))
    label += label.find('#') == std::string::npos ? " (código inválido)" : " (código que não coube)";
  return label;
}

std::string count(std::uint64_t n) { return std::to_string(n); }

// Text held or made for the report goes out byte for byte: fwrite, which no byte ends.
void write(std::FILE* out, std::string_view text) { std::fwrite(text.data(), 1, text.size(), out); }
void writeLine(std::FILE* out, std::string_view text) {
  write(out, text);
  std::fputc('\n', out);
}

std::size_t typeIndex(generator::RecordType type) {
  const auto& types = generator::kRecordTypes;
  return static_cast<std::size_t>(std::find(types.begin(), types.end(), type) - types.begin());
}

// The summary's tallies: by record type, by company and of the whole file.
struct Tallies {
  std::map<std::string, Tally> byType;
  std::map<std::uint64_t, CompanyTally> byCompany;  // by the line of its 500, in the file's order
  Tally all;

  void add(const generator::ReadLine& line) {
    typeTallyOf(line).add(line);
    if (company_ == nullptr || line.companyLine() != companyLine_) {
      companyLine_ = line.companyLine();
      company_ = &byCompany[companyLine_];
      if (company_->tally.lines == 0) company_->label = companyLabel(line);
    }
    company_->tally.add(line);
    all.add(line);
  }
  // Adds those of the lines that follow.
  void add(const Tallies& later) {
    for (const auto& [type, t] : later.byType) byType[type].add(t);
    for (const auto& [at, c] : later.byCompany) {
      CompanyTally& mine = byCompany[at];
      if (mine.tally.lines == 0) mine.label = c.label;
      mine.tally.add(c.tally);
    }
    all.add(later.all);
  }

 private:
  Tally& typeTallyOf(const generator::ReadLine& l) {
    if (!l.typeKnown()) return byType[typeText(l)];
    Tally*& t = typeTally_[typeIndex(l.type())];
    if (t == nullptr) t = &byType[typeText(l)];
    return *t;
  }
  // The tallies of the latest type and company, so a line costs no look-up in the usual case.
  std::array<Tally*, generator::kRecordTypes.size()> typeTally_{};
  CompanyTally* company_ = nullptr;
  std::uint64_t companyLine_ = 0;
};

constexpr std::uint64_t kLineBytes = generator::kLineWidth + 2;
// Text held back to be printed later, a few megabytes at the most.
constexpr std::size_t kHeld = std::size_t{4} << 20;

// The losses of a stretch of the file, listed after every invalid line: held while they fit, and
// otherwise found again by a second reading (listLosses).
struct HeldLosses {
  std::string text;
  bool overflowed = false;
  void add(const generator::ReadLine& line) {
    if (overflowed) return;
    for (const generator::LineLoss& l : line.losses()) {
      const std::string said = generator::describeLoss(l);
      if (text.size() + said.size() + 1 > kHeld) {
        overflowed = true;
        std::string().swap(text);
        return;
      }
      text.append(said).append("\n");
    }
  }
};

// Reads on to the reader's end (or its stop), each line into the tallies and the losses, and each
// invalid line to `invalid`, which returns false to stop there. False when it stopped.
template <class Invalid>
bool readLines(generator::LineReader& reader, Tallies& tallies, HeldLosses& losses, Invalid invalid) {
  generator::ReadLine line;
  while (reader.next(line)) {
    tallies.add(line);
    losses.add(line);
    if (!line.valid() && !invalid(line)) return false;
  }
  return true;
}

// The second half of a file, read on a thread of its own. It starts at the first 500 line with a
// code and a CR LF within a few megabytes past the middle: from there on, the order checks need
// nothing of the lines before (without one, the file is read in one piece). Its
// line numbers are taken from a file of whole lines; the first half is read up to the end of that
// 500 line, and the second half stands only if that many lines are found there. Its invalid lines
// are held as text until then (a few megabytes at the most: past that it stops, and the first
// half is read on to the end instead).
struct SecondHalf {
  SecondHalf(std::unique_ptr<legacy::ReadFile> f, std::uint64_t middle) : file(std::move(f)), from(middle) {}

  void read() {
    constexpr std::uint64_t kLookedAt = std::uint64_t{8} << 20;  // for the 500 line, past the middle
    // A start on a multiple of the line's width, where a line starts in a file of whole lines;
    // its first line is passed over all the same, in case it does not.
    const std::uint64_t startLine = from / kLineBytes, begin = startLine * kLineBytes;
    generator::LineReader reader(*file, std::size_t{1} << 20, nullptr, {begin, startLine});
    // The look for the 500 line ends after a few megabytes, line feeds or not. A line cut there
    // has no CR LF, and the 500 line must have one: the first half stops right after its LF.
    reader.stopAt(begin + kLookedAt);
    generator::ReadLine line;
    bool found = false;
    if (reader.next(line)) {
      while (!found && reader.next(line)) {
        const generator::ReadField* code =
            line.typeKnown() && line.type() == generator::RecordType::k500 ? line.field("CODEMP") : nullptr;
        found = code != nullptr && code->valid && !lineEndFault(line);
      }
    }
    if (found) {
      stop = reader.offset();
      companyLine = line.number();
    }
    start.set_value(found);
    if (!found) return;
    reader.stopAt(UINT64_MAX);
    const bool held = readLines(reader, tallies, losses, [&](const generator::ReadLine& invalid) {
      for (const generator::LineProblem& p : invalid.problems())
        problems.append(generator::describeProblem(p)).append("\n");
      return problems.size() <= kHeld;
    });
    if (!held) return;
    lines = reader.lines();
    complete = !reader.readFailed();
  }

  std::unique_ptr<legacy::ReadFile> file;
  std::uint64_t from;
  std::promise<bool> start;  // whether a 500 line to start from was found
  std::uint64_t stop = 0;         // the offset past that 500 line
  std::uint64_t companyLine = 0;  // its line number, if the lines before are whole
  Tallies tallies;                // of the lines after it
  std::string problems;           // the invalid lines' text; more than kHeld, and the half does not stand
  HeldLosses losses;
  std::uint64_t lines = 0;  // the file's, if the lines before are whole
  bool complete = false;    // read to the end, every line held
};

// Lists the losses of the file. A second reading, only when the first found more than it holds:
// the list stays apart from the invalid lines without being held in memory.
bool listLosses(const std::string& path, legacy::FileIo& io, std::FILE* out) {
  const auto file = openIntegrationFile(path, io);
  if (!file) return false;
  generator::LineReader reader(*file);
  generator::ReadLine line;
  while (reader.next(line))
    for (const generator::LineLoss& l : line.losses()) writeLine(out, generator::describeLoss(l));
  return !reader.readFailed();
}

}  // namespace

int validar(int argc, char** argv, legacy::FileIo& io) {
  CLI::App app{
      "Confere cada linha de um CTB.TXT pelo layout do seu tipo de registro e pelo seu lugar no\n"
      "arquivo: 1200 caracteres e CR LF, tipo conhecido, cada campo como a geração o grava\n"
      "(números, datas possíveis, códigos e lotes, textos e seus brancos, os dois valores\n"
      "iguais na linha 550, campos fixos), o 070 primeiro, 080, 090 e 100, e as empresas em\n"
      "ordem crescente de código, cada 500 seguido dos seus 506, 520, 530, 540 e 550. Lista\n"
      "cada linha inválida (linha, colunas, campo e motivo), à parte as perdas (valores que a\n"
      "geração gravou com a sua marca: \"-\" de negativo, \"#\" de valor que não cabe), e um\n"
      "resumo por tipo de registro e por empresa.\n",
      "ctbgen --validar"};
  portugueseHelp(app);
  std::string path;
  app.add_option("ARQUIVO", path, "O CTB.TXT, ou o diretório em que ele está")->required()->type_name("");
  app.footer(
      "Códigos de saída:\n"
      "  0  todas as linhas são válidas, sem perdas\n"
      "  1  há linhas inválidas (ou o arquivo não pôde ser lido até o fim)\n"
      "  2  uso incorreto ou arquivo não encontrado\n"
      "  3  todas as linhas são válidas, mas há perdas\n"
      "\n"
      "Exemplo: ctbgen --validar /dados/ctb/CTB.TXT\n");
  if (const int code = parseArguments(app, argc, argv); code >= 0) return code;
  return validateFile(integrationFilePath(path, io), io, stdout);
}

int validateFile(const std::string& filePath, legacy::FileIo& io, std::FILE* out, Halves halves) {
  const auto file = openIntegrationFile(filePath, io);
  if (!file) return kExitUsage;

  // Two processors read a large file twice as fast: a helper reads the second half (see
  // SecondHalf) while this thread reads the first and prints as it goes.
  std::unique_ptr<SecondHalf> second;
  std::thread helper;
  {
    legacy::FileStatus status;
    std::unique_ptr<legacy::ReadFile> again = io.open(filePath, false, status);
    const std::int64_t size = again ? again->size() : -1;
    if (halves == Halves::WhenLarge && size >= static_cast<std::int64_t>(4 * kLineBytes)) {
      second = std::make_unique<SecondHalf>(std::move(again), static_cast<std::uint64_t>(size) / 2);
      helper = std::thread([&] { second->read(); });
    }
  }
  struct Joined {
    std::thread& t;
    ~Joined() {
      if (t.joinable()) t.join();
    }
  } joined{helper};

  generator::LineReader reader(*file);
  Tallies tallies;
  HeldLosses losses;
  const auto readOn = [&] {
    readLines(reader, tallies, losses, [&](const generator::ReadLine& invalid) {
      if (tallies.all.invalid == 1) write(out, "Linhas inválidas:\n");
      for (const generator::LineProblem& p : invalid.problems()) writeLine(out, generator::describeProblem(p));
      return true;
    });
  };
  const bool split = second != nullptr && second->start.get_future().get();
  if (split) reader.stopAt(second->stop);
  readOn();
  std::uint64_t lines = reader.lines();
  bool readFailed = reader.readFailed();
  const HeldLosses* laterLosses = nullptr;
  if (split) {
    helper.join();
    if (second->complete && !readFailed && reader.offset() == second->stop && reader.lines() == second->companyLine) {
      if (tallies.all.invalid == 0 && second->tallies.all.invalid > 0) write(out, "Linhas inválidas:\n");
      write(out, second->problems);
      tallies.add(second->tallies);
      lines = second->lines;
      laterLosses = &second->losses;
    } else {
      // The helper's half does not stand (its numbers, a read error, too much held): this thread
      // reads on.
      reader.stopAt(UINT64_MAX);
      readOn();
      lines = reader.lines();
      readFailed = reader.readFailed();
    }
  }
  const Tally& all = tallies.all;
  const auto& byType = tallies.byType;
  const auto& byCompany = tallies.byCompany;
  // Every CTB.TXT begins with its 070 line: a file without lines lacks it.
  const bool noLines = lines == 0 && !readFailed;
  if (noLines) std::fprintf(out, "O arquivo está vazio: falta a linha 070, a primeira de todo CTB.TXT.\n");
  std::fflush(out);

  if (all.withLosses > 0) {
    std::fprintf(out, "%sPerdas (valores das tabelas que a geração gravou com a sua marca):\n", all.invalid > 0 ? "\n" : "");
    if (losses.overflowed || (laterLosses != nullptr && laterLosses->overflowed)) {
      if (!listLosses(filePath, io, out)) readFailed = true;
    } else {
      write(out, losses.text);
      if (laterLosses != nullptr) write(out, laterLosses->text);
    }
  }

  const bool terminal = isTerminal(out);
  std::fprintf(out, "%sResumo por tipo de registro:\n", all.invalid + all.withLosses > 0 || noLines ? "\n" : "");
  {
    TableOutput table(out, terminal, {"Tipo", "Linhas", "Inválidas", "Com perdas"});
    for (const auto& [type, t] : byType) table.add({type, count(t.lines), count(t.invalid), count(t.withLosses)});
  }
  std::fprintf(out, "\nResumo por empresa:\n");
  {
    TableOutput table(out, terminal, {"Empresa", "Linha do 500", "Linhas", "Inválidas", "Com perdas"});
    for (const auto& [at, c] : byCompany)
      table.add({c.label, at == 0 ? "" : count(at), count(c.tally.lines), count(c.tally.invalid),
               count(c.tally.withLosses)});
  }
  if (readFailed) std::fprintf(out, "\nErro de leitura em %s: as linhas seguintes não foram conferidas.\n", filePath.c_str());
  const bool valid = all.invalid == 0 && !readFailed && !noLines;
  std::fprintf(out, "\n%s linha(s), %s inválida(s), %s com perdas: %s\n", count(lines).c_str(),
              count(all.invalid).c_str(), count(all.withLosses).c_str(),
              !valid                 ? "o arquivo tem problemas."
              : all.withLosses > 0 ? "o arquivo é válido, mas há valores das tabelas que não chegaram a ele como estão."
                                   : "o arquivo é válido.");
  std::fflush(out);
  if (!valid) return kExitInvalid;
  return all.withLosses > 0 ? kExitLosses : 0;
}

}  // namespace cli
