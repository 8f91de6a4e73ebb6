// ctbgen: the console front end. Reads the legacy tables of DIR and writes DIR/CTB.TXT, the log on
// stdout, progress and errors on stderr. Exit codes: 0 success, 3 success with warnings (losses
// among them: values that did not reach CTB.TXT as the tables hold them), 1 the run failed, 2 bad
// usage or DIR not found.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/codepage_choice.h"
#include "cli/console_display.h"
#include "cli/console_admission.h"
#include "cli/console_errors.h"
#include "cli/program_arguments.h"
#include "cli/readback.h"
#include "cli/readback_commands.h"
#include "generator/run.h"
#include "legacy/codepage.h"
#include "legacy/standard_streams.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// Losses are warnings too: scripts written for "3 = completed with warnings" keep working, and the
// end of the log counts the losses apart.
constexpr int kExitWarnings = 3;

constexpr const char* kVersion = "ctbgen 1.0.0";

void bufferStdout() {
  // A log written to a file or a pipe goes out in large blocks; on a terminal line by line.
  std::setvbuf(stdout, nullptr, cli::isTerminal(stdout) ? _IOLBF : _IOFBF, 1 << 16);
}

int exitCodeOf(const generator::RunResult& result) {
  switch (result.status) {
    case generator::RunResult::Status::Success:
      return result.warnings == 0 ? kExitSuccess : kExitWarnings;
    case generator::RunResult::Status::Failed:
    case generator::RunResult::Status::Fatal:
      break;
  }
  return kExitFailed;
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  // Before anything is opened: with a standard descriptor closed, a table would get its number.
  if (!legacy::guardStandardDescriptors()) return kExitFailed;
  std::vector<std::string> arguments = cli::programArguments(systemArgc, systemArgv);
  std::vector<char*> pointers = cli::argumentPointers(arguments);
  const int argc = static_cast<int>(arguments.size());
  char** argv = pointers.data();
  cli::prepareStandardStreams();  // before the help, which is UTF-8 too
  if (cli::isReadbackCommand(argc, argv)) return cli::runReadbackCommand(argc, argv);
  CLI::App app{
      "Gera o arquivo de integração CTB.TXT a partir das tabelas dBase III do sistema\n"
      "contábil DOS (EMPRESAS.DBF, HISTOR.DBF, PLCONTAS.DBF, LANPAD.DBF e, nos\n"
      "diretórios EMPnnnnn/AAAA, DIARIO.DBF) guardadas em DIR. O CTB.TXT é gravado\n"
      "em DIR; um CTB.TXT anterior é apagado antes. As tabelas só são lidas; uma\n"
      "tabela que falta é criada vazia.\n",
      "ctbgen"};
  cli::portugueseHelp(app);
  app.set_version_flag("--version", kVersion, "Mostra a versão e sai");

  std::string directory;
  app.add_option("DIR", directory, "Diretório raiz das tabelas do sistema DOS (a barra final é opcional)")
      ->required()
      ->type_name("");

  std::string codepageName;
  app.add_option("--codepage", codepageName,
                 "Página de código DOS em que as tabelas guardam os textos:\n"
                 "eles são convertidos dela para Windows-1252 ao gravar.\n"
                 "auto: a página que os textos mostram (dita na saída de erros).\n"
                 "Sem esta opção, são gravados byte a byte; quando os textos\n"
                 "parecem estar numa página DOS, um aviso diz qual usar.")
      ->type_name(std::string(cli::kCodepageTypeName))
      ->check(cli::codepageValidator());

  app.footer(
      "Códigos de saída:\n"
      "  0  geração concluída\n"
      "  3  geração concluída, com avisos no log (linhas \"Aviso: \"); as perdas,\n"
      "     dados das tabelas que não chegaram ao CTB.TXT como estão nelas, são\n"
      "     contadas no fim do log, e ctbgen --conferir DIR lista cada uma\n"
      "  1  a geração falhou ou foi interrompida por erro de tabela\n"
      "  2  uso incorreto ou diretório que não pode ser usado (não encontrado,\n"
      "     caminho longo demais, nome que o sistema não aceita)\n"
      "\n"
      "Exemplo: ctbgen --codepage cp850 /dados/ctb\n"
      "\n"
      "Leitura do CTB.TXT (cada comando tem a sua ajuda: ctbgen --validar --help):\n"
      "  ctbgen --mostrar ARQUIVO    as linhas campo a campo\n"
      "  ctbgen --validar ARQUIVO    confere cada linha pelos leiautes\n"
      "  ctbgen --comparar A B       compara dois arquivos campo a campo\n"
      "  ctbgen --conferir DIR       confere o CTB.TXT com as tabelas (relatório HTML e CSV)\n"
      "\n"
      "Ajuda das janelas (o que escolher, a página de código, a conferência e cada mensagem):\n"
      "ajuda.html, na pasta do ctbgen-gui (no Windows, a pasta de instalação, como\n"
      "C:\\Program Files\\ctbgen\\ajuda.html); no código-fonte, docs/ajuda.html.\n");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are "errors" with code 0; every real one is a usage error.
    return app.exit(e) == 0 ? kExitSuccess : kExitUsage;
  }

  const std::optional<std::string> admitted = cli::admitOnConsole(directory);
  if (!admitted) return kExitUsage;

  const cli::CodepageChoice codepage = cli::chooseCodepage(codepageName, *admitted);
  generator::RunOptions options;
  options.codepage = codepage.page;
  for (const std::string& line : {codepage.choice, codepage.suggestion}) {
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
  }

  bufferStdout();
  const bool progress = cli::isTerminal(stderr);
  cli::ConsoleDisplay display(stdout, stderr, progress, progress && cli::isTerminal(stdout),
                              progress ? cli::terminalColumns(stderr) : 80);
  cli::ConsoleErrors errors(display, stderr);

  int code = kExitFailed;
  {
    generator::GenerationSession session(*admitted, display, errors, options);
    if (session.open()) {
      const generator::RunResult result = session.run();
      session.close();
      // A fatal table error ends the application whatever the run made of it.
      code = errors.hadFatal() ? kExitFailed : exitCodeOf(result);
    }
  }
  display.finish();
  // Said again where the operator looks last, when there is a file that it speaks of.
  if (!codepage.suggestion.empty() && code != kExitFailed) std::fprintf(stderr, "%s\n", codepage.suggestion.c_str());
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Tools read the log from stdout: a log that did not get out is a failed run for them.
    std::fprintf(stderr, "ctbgen: não foi possível escrever o log na saída padrão\n");
    code = kExitFailed;
  }
  return code;
}
