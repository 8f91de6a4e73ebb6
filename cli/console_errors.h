#pragma once
// The console's error manager: every message goes to stderr as "title: text". A notice lets the
// work go on; after a fatal error the engine returns and ctbgen ends with exit code 1.

#include <cstdio>
#include <string_view>

#include "cli/console_display.h"
#include "legacy/reporter.h"

namespace cli {

class ConsoleErrors : public legacy::ErrorReporter {
 public:
  // The display's progress line is taken off the terminal before a message is written.
  ConsoleErrors(ConsoleDisplay& display, std::FILE* err) : display_(display), err_(err) {}

  void notice(std::string_view title, std::string_view text) override;
  void fatal(std::string_view title, std::string_view text) override;
  void runError(std::string_view title, std::string_view text) override;

  bool hadFatal() const { return fatal_; }

 private:
  void print(std::string_view title, std::string_view text);

  ConsoleDisplay& display_;
  std::FILE* err_;
  bool fatal_ = false;
};

}  // namespace cli
