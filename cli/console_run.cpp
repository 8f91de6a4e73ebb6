/*
 * Wires one generation to the console: a display and an error reporter over the standard streams,
 * and a session that is opened, run and closed. The session's result and the reporter's fatal flag
 * together give the exit code.
 */
#include "cli/console_run.h"

#include <cstdio>

#include "cli/console_display.h"
#include "cli/console_errors.h"

namespace cli {

namespace {

// Warnings matter only on success: 0 of them give kExitSuccess, 1 or more kExitWarnings.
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

int generateOnConsole(const std::string& directory, const generator::RunOptions& options, legacy::FileIo& io) {
  const bool progress = isTerminal(stderr);
  // Log lines have to make room for the bars only when both streams are terminals.
  ConsoleDisplay display(stdout, stderr, progress, progress && isTerminal(stdout),
                         progress ? terminalColumns(stderr) : 80);
  ConsoleErrors errors(display, stderr);
  // Stays as it is when the session does not open.
  int code = kExitFailed;
  {
    generator::GenerationSession session(directory, display, errors, options, io);
    if (session.open()) {
      const generator::RunResult result = session.run();
      session.close();
      // A fatal table error ends the application whatever the run made of it.
      code = errors.hadFatal() ? kExitFailed : exitCodeOf(result);
    }
  }
  display.finish();
  return code;
}

}  // namespace cli
