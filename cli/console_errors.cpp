#include "cli/console_errors.h"

#include <string>

#include "legacy/codepage.h"

namespace cli {

void ConsoleErrors::notice(std::string_view title, std::string_view text) { print(title, text); }

void ConsoleErrors::fatal(std::string_view title, std::string_view text) {
  fatal_ = true;
  print(title, text);
}

void ConsoleErrors::runError(std::string_view title, std::string_view text) { print(title, text); }

void ConsoleErrors::print(std::string_view title, std::string_view text) {
  display_.hideProgress();
  // The texts name paths, which may hold control bytes or invalid UTF-8: one message, one line.
  const std::string line = legacy::visibleText(std::string(title) + ": " + std::string(text)) + "\n";
  std::fwrite(line.data(), 1, line.size(), err_);
  std::fflush(err_);
}

}  // namespace cli
