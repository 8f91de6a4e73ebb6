/*
 * Dispatches on argv[1] through a single table of command words; the test for a command and the
 * run both search it, so one row serves both.
 */
#include "cli/readback.h"

#include <string_view>

#include "cli/readback_commands.h"

namespace cli {

namespace {

struct Command {
  std::string_view word;
  int (*run)(int argc, char** argv, legacy::FileIo& io);
};

constexpr Command kCommands[] = {
    {"--conferir", conferir},
    {"--mostrar", mostrar},
    {"--comparar", comparar},
    {"--validar", validar},
};

}  // namespace

bool isReadbackCommand(int argc, char** argv) {
  if (argc < 2) return false;
  for (const Command& c : kCommands)
    if (c.word == argv[1]) return true;
  return false;
}

// Call only after isReadbackCommand returned true: argv[1] is read here without a look at argc.
int runReadbackCommand(int argc, char** argv, legacy::FileIo& io) {
  for (const Command& c : kCommands)
    if (c.word == argv[1]) return c.run(argc - 1, argv + 1, io);
  return kExitUsage;
}

}  // namespace cli
