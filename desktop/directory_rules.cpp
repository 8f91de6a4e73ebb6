#include "desktop/directory_rules.h"

#include <filesystem>
#include <system_error>

#include "legacy/codepage.h"
#include "generator/run.h"

namespace desktop {
namespace {

std::filesystem::path pathFromUtf8(std::string_view utf8) {
  return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

DirectoryChoice refused(std::string_view title, std::string_view text) {
  return {{}, DirectoryRefusal{title, text}};
}

}  // namespace

bool fitsDirectory(std::string_view directory) { return generator::directoryFits(directory); }

DirectoryChoice selectDirectory(std::string_view typed) {
  if (!fitsDirectory(typed)) return refused(kTooLongTitle, kTooLongText);
  std::string directory = withTrailingSeparator(std::string(typed));
  std::error_code ec;
  if (directory.empty() || !std::filesystem::is_directory(pathFromUtf8(directory), ec)) {
    return refused(kNotFoundTitle, kNotFoundText);
  }
  return {std::move(directory), std::nullopt};
}

DirectoryChoice chosenDirectory(std::string_view chosen) {
  if (!fitsDirectory(chosen)) return refused(kTooLongTitle, kTooLongText);
  return {withTrailingSeparator(std::string(chosen)), std::nullopt};
}

}  // namespace desktop
