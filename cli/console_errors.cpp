#include "cli/console_errors.h"

namespace cli {

void ConsoleErrors::notice(std::string_view title, std::string_view text) { print(title, text); }

void ConsoleErrors::fatal(std::string_view title, std::string_view text) {
  fatal_ = true;
  print(title, text);
}

void ConsoleErrors::runError(std::string_view title, std::string_view text) { print(title, text); }

void ConsoleErrors::print(std::string_view title, std::string_view text) {
  display_.hideProgress();
  std::fprintf(err_, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(), static_cast<int>(text.size()),
               text.data());
  std::fflush(err_);
}

}  // namespace cli
