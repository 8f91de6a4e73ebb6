// ctbgen --validar: every line of a CTB.TXT checked by the layout of its record type and by its
// place in the file, so that a file passes exactly when the generator could have written it.

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>
#include <string>

#include "cli/line_fields.h"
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

std::size_t typeIndex(generator::RecordType type) {
  const auto& types = generator::kRecordTypes;
  return static_cast<std::size_t>(std::find(types.begin(), types.end(), type) - types.begin());
}

// Lists the losses of the file. A second reading, only when the first found some: the list stays
// apart from the invalid lines without being held in memory.
bool listLosses(const std::string& path) {
  const auto file = openIntegrationFile(path);
  if (!file) return false;
  generator::LineReader reader(*file);
  generator::ReadLine line;
  while (reader.next(line))
    for (const generator::LineLoss& l : line.losses()) std::printf("%s\n", generator::describeLoss(l).c_str());
  return !reader.readFailed();
}

}  // namespace

int validar(int argc, char** argv) {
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
  const std::string filePath = integrationFilePath(path);
  const auto file = openIntegrationFile(filePath);
  if (!file) return kExitUsage;

  generator::LineReader reader(*file);
  generator::ReadLine line;
  std::map<std::string, Tally> byType;
  std::map<std::uint64_t, CompanyTally> byCompany;  // by the line of its 500, in the file's order
  Tally all;
  // The tallies of the latest type and company, so a line costs no look-up in the usual case.
  std::array<Tally*, generator::kRecordTypes.size()> typeTally{};
  CompanyTally* company = nullptr;
  std::uint64_t companyLine = 0;
  const auto typeTallyOf = [&](const generator::ReadLine& l) -> Tally& {
    if (!l.typeKnown()) return byType[typeText(l)];
    Tally*& t = typeTally[typeIndex(l.type())];
    if (t == nullptr) t = &byType[typeText(l)];
    return *t;
  };
  while (reader.next(line)) {
    typeTallyOf(line).add(line);
    if (company == nullptr || line.companyLine() != companyLine) {
      companyLine = line.companyLine();
      company = &byCompany[companyLine];
      if (company->tally.lines == 0) company->label = companyLabel(line);
    }
    company->tally.add(line);
    all.add(line);
    if (line.valid()) continue;
    if (all.invalid == 1) std::printf("Linhas inválidas:\n");
    for (const generator::LineProblem& p : line.problems()) std::printf("%s\n", generator::describeProblem(p).c_str());
  }
  bool readFailed = reader.readFailed();
  std::fflush(stdout);

  if (all.withLosses > 0) {
    std::printf("%sPerdas (valores das tabelas que a geração gravou com a sua marca):\n", all.invalid > 0 ? "\n" : "");
    if (!listLosses(filePath)) readFailed = true;
  }

  const bool terminal = isTerminal(stdout);
  std::printf("%sResumo por tipo de registro:\n", all.invalid + all.withLosses > 0 ? "\n" : "");
  {
    TableOutput out(stdout, terminal, {"Tipo", "Linhas", "Inválidas", "Com perdas"});
    for (const auto& [type, t] : byType) out.add({type, count(t.lines), count(t.invalid), count(t.withLosses)});
  }
  std::printf("\nResumo por empresa:\n");
  {
    TableOutput out(stdout, terminal, {"Empresa", "Linha do 500", "Linhas", "Inválidas", "Com perdas"});
    for (const auto& [at, c] : byCompany)
      out.add({c.label, at == 0 ? "" : count(at), count(c.tally.lines), count(c.tally.invalid),
               count(c.tally.withLosses)});
  }
  if (readFailed) std::printf("\nErro de leitura em %s: as linhas seguintes não foram conferidas.\n", filePath.c_str());
  const bool valid = all.invalid == 0 && !readFailed;
  std::printf("\n%s linha(s), %s inválida(s), %s com perdas: %s\n", count(reader.lines()).c_str(),
              count(all.invalid).c_str(), count(all.withLosses).c_str(),
              !valid                 ? "o arquivo tem problemas."
              : all.withLosses > 0 ? "o arquivo é válido, mas há valores das tabelas que não chegaram a ele como estão."
                                   : "o arquivo é válido.");
  std::fflush(stdout);
  if (!valid) return kExitInvalid;
  return all.withLosses > 0 ? kExitLosses : 0;
}

}  // namespace cli
