#include "cli/program_arguments.h"

namespace cli {

// The bytes as given: the directory names of this system are already what the file calls take.
std::vector<std::string> programArguments(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace cli
