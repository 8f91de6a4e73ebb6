#include "cli/readback_commands.h"

#include <string>

#include "cli/codepage_choice.h"
#include "legacy/codepage.h"
#include "legacy/paths.h"

namespace cli {

void portugueseHelp(CLI::App& app) {
  auto fmt = app.get_formatter();
  fmt->label("Usage", "Uso");
  fmt->label("OPTIONS", "OPÇÕES");
  fmt->label("Positionals", "Argumentos");
  fmt->label("REQUIRED", "(exigido)");  // ASCII: the column widths count bytes
  fmt->label("TEXT", "TEXTO");
  fmt->label("INT", "N");
  fmt->column_width(26);
  app.option_defaults()->group("Opções");
  app.set_help_flag("-h,--help", "Mostra esta ajuda e sai");
  app.failure_message([](const CLI::App* a, const CLI::Error& e) {
    std::string what;
    // A word that looks like an option and is none is named first: the parser would otherwise
    // report the directory as missing when such a word stands alone.
    std::string unknown;
    for (const std::string& arg : a->remaining()) {
      if (arg.size() > 1 && arg[0] == '-') unknown += " " + arg;
    }
    if (!unknown.empty()) {
      what = "opção desconhecida:" + unknown;
    } else if (dynamic_cast<const CLI::RequiredError*>(&e) != nullptr) {
      const std::string text = e.what();  // "DIR is required"
      const std::string name = text.substr(0, text.find(' '));
      what = name == "DIR" ? "falta o diretório DIR" : "falta o argumento " + name;
    } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e) != nullptr) {
      const std::string text = e.what();  // "--codepage: 1 required ... missing"
      what = "falta o valor da opção " + text.substr(0, text.find(':'));
    } else if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr) {
      what = "argumento não esperado:";
      for (const std::string& arg : a->remaining()) what += " " + arg;
    } else {
      what = e.what();  // our own validator's text, or CLI11's for the rarer mistakes
    }
    return a->get_name() + ": " + what + "\nUse " + a->get_name() + " --help para ver as opções.\n";
  });
}

CLI::Validator codepageValidator() {
  return CLI::Validator(
      [](std::string& value) -> std::string {
        if (legacy::parseCodepage(value) || legacy::equalsIgnoringAsciiCase(value, kAutoCodepage)) return {};
        return "página de código desconhecida: " + value + " (use cp850, cp860, cp437 ou auto)";
      },
      "", "codepage");
}

void addCodepageOption(CLI::App& app, std::string& name, const std::string& help) {
  app.add_option("--codepage", name, help)
      ->type_name(std::string(kCodepageTypeName))
      ->check(codepageValidator());
}

int parseArguments(CLI::App& app, int argc, char** argv) {
  // Options begin with "-" on every system: on Windows "/DADOS" is the current drive's DADOS
  // directory, never an option.
  app.allow_windows_style_options(false);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e) == 0 ? 0 : kExitUsage;
  }
  return -1;
}

}  // namespace cli
