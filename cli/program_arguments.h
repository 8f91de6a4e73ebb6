#pragma once
// The program's arguments as UTF-8 texts, whatever the system hands them in: on Windows they are
// read again as the wide command line, so that a directory named in Greek or Chinese arrives
// whole instead of as the question marks of the ANSI code page.

#include <string>
#include <vector>

namespace cli {

std::vector<std::string> programArguments(int argc, char** argv);

// argv-style pointers into `arguments`, valid while it lives, ending with a null pointer.
std::vector<char*> argumentPointers(std::vector<std::string>& arguments);

}  // namespace cli
