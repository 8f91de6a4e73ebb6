/*
 * Hands the typed directory to the generator's admission and returns the admitted path, or nothing
 * once the refusal is on stderr.
 */
#include "cli/console_admission.h"

#include <cstdio>

#include "generator/directory_admission.h"

namespace cli {

std::optional<std::string> admitOnConsole(std::string_view typed, legacy::FileIo& io) {
  generator::DirectoryAdmission admission = generator::admitDirectory(typed, io);
  if (admission.admitted()) return std::move(admission.directory);
  // The precision bounds the print, since a string_view need not end in a null.
  std::fprintf(stderr, "%s\nDiretório: %.*s\n", admission.refusal->text.c_str(), static_cast<int>(typed.size()),
               typed.data());
  return std::nullopt;
}

}  // namespace cli
