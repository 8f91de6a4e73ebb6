#include "cli/readback_commands.h"

#include <string>

#include "legacy/codepage.h"

namespace cli {

void readbackHelp(CLI::App& app) {
  auto fmt = app.get_formatter();
  fmt->label("Usage", "Uso");
  fmt->label("OPTIONS", "OPÇÕES");
  fmt->label("Positionals", "Argumentos");
  fmt->label("REQUIRED", "(exigido)");
  fmt->label("TEXT", "TEXTO");
  fmt->label("INT", "N");
  fmt->column_width(26);
  app.option_defaults()->group("Opções");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.failure_message([](const CLI::App* a, const CLI::Error& e) {
    std::string what = e.what();
    if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      const std::string text = e.what();  // "ARQUIVO is required"
      what = "falta o argumento " + text.substr(0, text.find(' '));
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      what = "argumento não esperado:";
      for (const std::string& arg : a->remaining()) what += " " + arg;
    }
    return a->get_name() + ": " + what + "\nUse " + a->get_name() + " --help para ver as opções.\n";
  });
}

void addCodepageOption(CLI::App& app, std::string& name) {
  app.add_option("--codepage", name, "Página de código DOS das tabelas, a mesma da geração")
      ->type_name("cp850|cp437")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            if (legacy::parseCodepage(value)) return {};
            return "página de código desconhecida: " + value + " (use cp850 ou cp437)";
          },
          "", "codepage"));
}

int parseArguments(CLI::App& app, int argc, char** argv) {
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kExitUsage;
  }
  return -1;
}

}  // namespace cli
