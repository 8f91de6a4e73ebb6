#include "desktop/settings_file_platform.h"

#include <cstdlib>

#include "legacy/paths.h"

namespace desktop::settings_platform {

namespace {

// The absolute path an environment variable holds; empty when it is unset, empty or relative.
std::string fromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

}  // namespace

const std::string_view kLineEnd = "\n";

// $XDG_CONFIG_HOME, else ~/.config.
std::string configurationFolder() {
  std::string base = fromEnvironment("XDG_CONFIG_HOME");
  if (!base.empty()) return base;
  const std::string home = fromEnvironment("HOME");
  return home.empty() ? std::string(".config") : legacy::joinPath(home, ".config");
}

}  // namespace desktop::settings_platform
