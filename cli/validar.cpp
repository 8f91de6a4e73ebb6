// ctbgen --validar: every line of a CTB.TXT checked by the layout of its record type.

#include <cstdio>
#include <map>
#include <string>

#include "cli/line_fields.h"
#include "cli/readback_commands.h"
#include "cli/table_output.h"
#include "generator/line_reader.h"
#include "legacy/file_io.h"

namespace cli {

namespace {

struct Tally {
  std::uint64_t lines = 0;
  std::uint64_t invalid = 0;
};

std::string companyLabel(std::int64_t code) { return code < 0 ? "(antes da primeira empresa)" : companyText(code); }

}  // namespace

int validar(int argc, char** argv) {
  CLI::App app{
      "Confere cada linha de um CTB.TXT pelo layout do seu tipo de registro: 1200 caracteres\n"
      "e CR LF, tipo conhecido, só dígitos nos campos numéricos, datas possíveis, os dois\n"
      "valores iguais na linha 550 e os campos fixos como devem ser. Lista cada problema\n"
      "(linha, colunas, campo e motivo) e um resumo por tipo de registro e por empresa.\n",
      "ctbgen --validar"};
  readbackHelp(app);
  std::string path;
  app.add_option("ARQUIVO", path, "O CTB.TXT, ou o diretório em que ele está")->required()->type_name("");
  app.footer(
      "Códigos de saída:\n"
      "  0  todas as linhas são válidas\n"
      "  1  há linhas inválidas (ou o arquivo não pôde ser lido até o fim)\n"
      "  2  uso incorreto ou arquivo não encontrado\n"
      "\n"
      "Exemplo: ctbgen --validar /dados/ctb/CTB.TXT\n");
  if (const int code = parseArguments(app, argc, argv); code >= 0) return code;
  const std::string filePath = integrationFilePath(path);
  const auto file = openIntegrationFile(filePath);
  if (!file) return kExitUsage;

  generator::LineReader reader(*file);
  generator::ReadLine line;
  std::map<std::string, Tally> byType;
  std::map<std::int64_t, Tally> byCompany;
  std::uint64_t invalid = 0;
  while (reader.next(line)) {
    Tally& t = byType[typeText(line)];
    Tally& c = byCompany[line.company()];
    ++t.lines;
    ++c.lines;
    if (line.valid()) continue;
    ++invalid;
    ++t.invalid;
    ++c.invalid;
    for (const generator::LineProblem& p : line.problems()) std::printf("%s\n", generator::describeProblem(p).c_str());
  }
  const bool readFailed = reader.readFailed();

  const bool terminal = isTerminal(stdout);
  std::printf("%sResumo por tipo de registro:\n", invalid > 0 ? "\n" : "");
  {
    TableOutput out(stdout, terminal, {"Tipo", "Linhas", "Inválidas"});
    for (const auto& [type, t] : byType) out.add({type, std::to_string(t.lines), std::to_string(t.invalid)});
  }
  std::printf("\nResumo por empresa:\n");
  {
    TableOutput out(stdout, terminal, {"Empresa", "Linhas", "Inválidas"});
    for (const auto& [code, t] : byCompany) out.add({companyLabel(code), std::to_string(t.lines), std::to_string(t.invalid)});
  }
  if (readFailed) std::printf("\nErro de leitura em %s: as linhas seguintes não foram conferidas.\n", filePath.c_str());
  std::printf("\n%llu linha(s), %llu inválida(s): %s\n", static_cast<unsigned long long>(reader.lines()),
              static_cast<unsigned long long>(invalid),
              invalid == 0 && !readFailed ? "o arquivo é válido." : "o arquivo tem problemas.");
  std::fflush(stdout);
  return invalid == 0 && !readFailed ? 0 : 1;
}

}  // namespace cli
