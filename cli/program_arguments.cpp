/*
 * Builds an argv over strings the caller keeps; resizing that vector or a string afterwards
 * invalidates the pointers.
 */
#include "cli/program_arguments.h"

namespace cli {

std::vector<char*> argumentPointers(std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (std::string& a : arguments) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace cli
