// ctbgen: the console front end. Reads the legacy tables of DIR and writes DIR/CTB.TXT, the log on
// stdout, progress and errors on stderr. Exit codes: 0 success, 3 success with warnings, 1 the run
// failed, 2 bad usage or DIR not found.

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "cli/console_display.h"
#include "cli/console_errors.h"
#include "cli/readback.h"
#include "generator/run.h"
#include "legacy/codepage.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitWarnings = 3;

constexpr const char* kVersion = "ctbgen 1.0.0";
constexpr const char* kDirectoryNotFound = "Atenção!!! Diretório não encontrado!!!";

// CLI11 speaks English; the operator reads Portuguese.
void portugueseHelp(CLI::App& app) {
  auto fmt = app.get_formatter();
  fmt->label("Usage", "Uso");
  fmt->label("OPTIONS", "OPÇÕES");
  fmt->label("Positionals", "Argumentos");
  fmt->label("REQUIRED", "(exigido)");  // ASCII: the column widths count bytes
  fmt->label("TEXT", "TEXTO");
  fmt->column_width(26);
  app.failure_message([](const CLI::App* a, const CLI::Error& e) {
    std::string what;
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      what = "falta o diretório DIR";
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
      const std::string text = e.what();  // "--codepage: 1 required ... missing"
      what = "falta o valor da opção " + text.substr(0, text.find(':'));
    } else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      what = "argumento não esperado:";
      for (const std::string& arg : a->remaining()) what += " " + arg;
    } else {
      what = e.what();  // our own validator's text, or CLI11's for the rarer mistakes
    }
    return "ctbgen: " + what + "\nUse ctbgen --help para ver as opções.\n";
  });
}

// Everything ctbgen prints is UTF-8, help and messages included.
void prepareConsole() {
#ifdef _WIN32
  // The log is UTF-8 bytes: no CR LF translation, and a console that shows them as UTF-8.
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
#endif
}

void bufferStdout() {
  // A log written to a file or a pipe goes out in large blocks; on a terminal line by line.
  std::setvbuf(stdout, nullptr, isatty(fileno(stdout)) ? _IOLBF : _IOFBF, 1 << 16);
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

int main(int argc, char** argv) {
  prepareConsole();
  if (cli::isReadbackCommand(argc, argv)) return cli::runReadbackCommand(argc, argv);
  CLI::App app{
      "Gera o arquivo de integração CTB.TXT a partir das tabelas dBase III do sistema\n"
      "contábil DOS (EMPRESAS.DBF, HISTOR.DBF, PLCONTAS.DBF, LANPAD.DBF e, nos\n"
      "diretórios EMPnnnnn/AAAA, DIARIO.DBF) guardadas em DIR. O CTB.TXT é gravado\n"
      "em DIR; um CTB.TXT anterior é apagado antes. As tabelas só são lidas; uma\n"
      "tabela que falta é criada vazia.\n",
      "ctbgen"};
  app.option_defaults()->group("Opções");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.set_version_flag("--version", kVersion, "Mostra a versão e sai");
  portugueseHelp(app);

  std::string directory;
  app.add_option("DIR", directory, "Diretório raiz das tabelas do sistema DOS (a barra final é opcional)")
      ->required()
      ->type_name("");

  std::string codepageName;
  app.add_option("--codepage", codepageName,
                 "Página de código DOS em que as tabelas guardam os textos:\n"
                 "eles são convertidos dela para Windows-1252 ao gravar.\n"
                 "Sem esta opção, são gravados byte a byte. Acentos errados\n"
                 "no log indicam que a opção --codepage cp850 é necessária.")
      ->type_name("cp850|cp437")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            if (legacy::parseCodepage(value)) return {};
            return "página de código desconhecida: " + value + " (use cp850 ou cp437)";
          },
          "", "codepage"));

  app.footer(
      "Códigos de saída:\n"
      "  0  geração concluída\n"
      "  3  geração concluída, com avisos no log (linhas \"Aviso: \")\n"
      "  1  a geração falhou ou foi interrompida por erro de tabela\n"
      "  2  uso incorreto ou diretório não encontrado\n"
      "\n"
      "Exemplo: ctbgen --codepage cp850 /dados/ctb\n");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version are "errors" with code 0; every real one is a usage error.
    return app.exit(e) == 0 ? kExitSuccess : kExitUsage;
  }

  std::error_code ec;
  if (directory.empty() || !std::filesystem::is_directory(directory, ec)) {
    std::fprintf(stderr, "%s\n", kDirectoryNotFound);
    return kExitUsage;
  }

  generator::RunOptions options;
  if (!codepageName.empty()) options.codepage = *legacy::parseCodepage(codepageName);

  bufferStdout();
  const bool progress = isatty(fileno(stderr)) != 0;
  cli::ConsoleDisplay display(stdout, stderr, progress, progress && isatty(fileno(stdout)) != 0,
                              progress ? cli::terminalColumns(fileno(stderr)) : 80);
  cli::ConsoleErrors errors(display, stderr);

  int code = kExitFailed;
  {
    generator::GenerationSession session(generator::withTrailingSeparator(directory), display, errors, options);
    if (session.open()) {
      const generator::RunResult result = session.run();
      session.close();
      // A fatal table error ends the application whatever the run made of it.
      code = errors.hadFatal() ? kExitFailed : exitCodeOf(result);
    }
  }
  display.finish();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    // Tools read the log from stdout: a log that did not get out is a failed run for them.
    std::fprintf(stderr, "ctbgen: não foi possível escrever o log na saída padrão\n");
    code = kExitFailed;
  }
  return code;
}
