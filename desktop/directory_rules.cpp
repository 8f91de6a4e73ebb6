/*
 * Turns typed or chosen text into a directory or a refusal, using the generator's rules.
 */
#include "desktop/directory_rules.h"

namespace desktop {

DirectoryChoice selectDirectory(std::string_view typed, legacy::FileIo& io) {
  generator::DirectoryAdmission admission = generator::admitDirectory(typed, io);
  return {std::move(admission.directory), std::move(admission.refusal)};
}

DirectoryChoice chosenDirectory(std::string_view chosen) {
  // Takes no FileIo, so unlike selectDirectory it judges the text alone.
  if (auto refusal = generator::refusalOfText(chosen)) return {{}, std::move(refusal)};
  return {withTrailingSeparator(std::string(chosen)), std::nullopt};
}

}  // namespace desktop
