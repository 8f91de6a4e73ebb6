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
#include "cli/console_admission.h"
#include "cli/console_display.h"
#include "cli/console_run.h"
#include "cli/program_arguments.h"
#include "cli/readback.h"
#include "cli/readback_commands.h"
#include "ctb_build_info.h"
#include "legacy/file_io.h"
#include "legacy/standard_streams.h"

namespace {

void bufferStdout() {
  // A log written to a file or a pipe goes out in large blocks; on a terminal line by line.
  std::setvbuf(stdout, nullptr, cli::isTerminal(stdout) ? _IOLBF : _IOFBF, 1 << 16);
}

// `ctbgen [--codepage cp] DIR`.
int generation(int argc, char** argv, legacy::FileIo& io) {
  CLI::App app{
      "Gera o arquivo de integração CTB.TXT a partir das tabelas dBase III do sistema\n"
      "contábil DOS (EMPRESAS.DBF, HISTOR.DBF, PLCONTAS.DBF, LANPAD.DBF e, nos\n"
      "diretórios EMPnnnnn/AAAA, DIARIO.DBF) guardadas em DIR. O CTB.TXT é gravado\n"
      "em DIR; um CTB.TXT anterior é apagado antes. As tabelas só são lidas; uma\n"
      "tabela que falta é criada vazia.\n",
      "ctbgen"};
  cli::portugueseHelp(app);
  app.set_version_flag("--version", CTB_PROGRAM_VERSION, "Mostra a versão e sai");

  std::string directory;
  app.add_option("DIR", directory, "Diretório raiz das tabelas do sistema DOS (a barra final é opcional)")
      ->required()
      ->type_name("");

  std::string codepageName;
  cli::addCodepageOption(app, codepageName,
                         "Página de código DOS em que as tabelas guardam os textos:\n"
                         "eles são convertidos dela para Windows-1252 ao gravar.\n"
                         "auto: a página que os textos mostram (dita na saída de erros).\n"
                         "Sem esta opção, são gravados byte a byte; quando os textos\n"
                         "parecem estar numa página DOS, um aviso diz qual usar.");

  app.footer(
      "Códigos de saída:\n"
      "  0  geração concluída\n"
      "  3  geração concluída, com avisos no log (linhas \"Aviso: \"); as perdas,\n"
      "     dados das tabelas que não chegaram ao CTB.TXT como estão nelas, são\n"
      "     contadas no fim do log, e ctbgen --conferir DIR lista cada uma\n"
      "  1  a geração falhou ou foi interrompida por erro de tabela, ou o log não\n"
      "     pôde ser escrito na saída padrão\n"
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
  if (const int code = cli::parseArguments(app, argc, argv); code >= 0) return code;

  const std::optional<std::string> admitted = cli::admitOnConsole(directory, io);
  if (!admitted) return cli::kExitUsage;

  const cli::CodepageChoice codepage = cli::chooseCodepage(codepageName, *admitted, io);
  cli::tellBeforeRun(codepage);
  generator::RunOptions options;
  options.codepage = codepage.page;
  bufferStdout();
  const int code = cli::generateOnConsole(*admitted, options, io);
  // Said again where the operator looks last, when there is a file that it speaks of.
  if (!codepage.suggestion.empty() && code != cli::kExitFailed) std::fprintf(stderr, "%s\n", codepage.suggestion.c_str());
  return code;
}

}  // namespace

int main(int systemArgc, char** systemArgv) {
  // Before anything is opened: with a standard descriptor closed, a table would get its number.
  if (!legacy::guardStandardDescriptors()) return cli::kExitFailed;
  std::vector<std::string> arguments = cli::programArguments(systemArgc, systemArgv);
  std::vector<char*> pointers = cli::argumentPointers(arguments);
  const int argc = static_cast<int>(arguments.size());
  char** argv = pointers.data();
  cli::prepareStandardStreams();  // before the help, which is UTF-8 too
  // The one file layer of the process: every command reaches the files through it.
  legacy::FileIo& io = legacy::systemFileIo();
  const bool command = cli::isReadbackCommand(argc, argv);
  int code = command ? cli::runReadbackCommand(argc, argv, io) : generation(argc, argv, io);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Tools read the log and the reports from stdout: what did not get out is a failure for them.
    if (command) {
      std::fprintf(stderr, "ctbgen %s: não foi possível escrever o resultado na saída padrão\n", argv[1]);
    } else {
      std::fprintf(stderr, "ctbgen: não foi possível escrever o log na saída padrão\n");
    }
    code = cli::kExitFailed;
  }
  return code;
}
