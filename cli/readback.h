#pragma once
// The read-back commands of ctbgen: --mostrar, --validar, --comparar and --conferir. Each is a
// word that starts with "--", which the generation's own grammar (ctbgen [--codepage cp] DIR)
// never takes for DIR: there it would be an unknown option. So no directory name is ever taken
// for a command, and `ctbgen DIR` keeps its meaning.

#include "legacy/file_io.h"

namespace cli {

// True when argv[1] is one of the command words.
bool isReadbackCommand(int argc, char** argv);
// Runs that command with the rest of the arguments, its files reached through `io`; the process's
// exit code.
int runReadbackCommand(int argc, char** argv, legacy::FileIo& io);

}  // namespace cli
