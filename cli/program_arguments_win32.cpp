/*
 * Rebuilds the arguments as UTF-8 from the process's wide command line, using argc and argv only
 * when that cannot be split.
 */
#include "cli/program_arguments.h"

#include "legacy/windows_api.h"
#include "legacy/windows_text.h"

#include <shellapi.h>

namespace cli {

std::vector<std::string> programArguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) return {argv, argv + argc};
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(legacy::utf8FromWide(wide[i]));
  // Frees the array and its texts together, once they have been converted.
  LocalFree(wide);
  return arguments;
}

}  // namespace cli
