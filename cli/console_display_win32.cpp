// The console's Windows side: UTF-8 output, what a console is and how wide.
#include "cli/console_display.h"

#include <fcntl.h>
#include <io.h>

#include "legacy/windows_api.h"

namespace cli {

void prepareStandardStreams() {
  // The log is UTF-8 bytes: no CR LF translation, and a console that shows them as UTF-8.
  _setmode(_fileno(stdout), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
}

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

int terminalColumns(std::FILE*, int fallback) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info)) {
    return info.srWindow.Right - info.srWindow.Left + 1;
  }
  return fallback;
}

}  // namespace cli
