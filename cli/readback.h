#pragma once
// The read-back commands of ctbgen: --mostrar, --validar, --comparar and --conferir. Each is a
// word that starts with "--", which the generation's own grammar (ctbgen [--codepage cp] DIR)
// never takes for DIR: there it would be an unknown option. So no directory name is ever taken
// for a command, and `ctbgen DIR` keeps its meaning.

namespace cli {

// True when argv[1] is one of the command words.
bool isReadbackCommand(int argc, char** argv);
// Runs that command with the rest of the arguments; the process's exit code.
int runReadbackCommand(int argc, char** argv);

}  // namespace cli
