#include "desktop/settings_file_platform.h"

namespace desktop::settings_platform {

const std::string_view kLineEnd = "\n";

// $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path configurationFolder() {
  std::filesystem::path base = fromEnvironment("XDG_CONFIG_HOME");
  if (!base.empty()) return base;
  const std::filesystem::path home = fromEnvironment("HOME");
  return home.empty() ? std::filesystem::path(".config") : home / ".config";
}

}  // namespace desktop::settings_platform
