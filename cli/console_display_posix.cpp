// The console's POSIX side: what a terminal is and how wide.
#include "cli/console_display.h"

#include <csignal>
#include <sys/ioctl.h>
#include <unistd.h>

namespace cli {

void prepareStandardStreams() {
  // `ctbgen DIR | head`: the generation must not die because its log reader went away. A write
  // to the closed pipe then fails, and the exit code says that the log did not get out.
  std::signal(SIGPIPE, SIG_IGN);
}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

int terminalColumns(std::FILE* stream, int fallback) {
  struct winsize ws {};
  if (::ioctl(::fileno(stream), TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
  return fallback;
}

}  // namespace cli
