#include "desktop/settings_file_platform.h"

namespace desktop::settings_platform {

const std::string_view kLineEnd = "\r\n";

// %LOCALAPPDATA%, else %APPDATA%.
std::filesystem::path configurationFolder() {
  std::filesystem::path base = fromEnvironment("LOCALAPPDATA");
  return base.empty() ? fromEnvironment("APPDATA") : base;
}

}  // namespace desktop::settings_platform
