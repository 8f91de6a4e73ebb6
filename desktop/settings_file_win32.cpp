#include "desktop/settings_file_platform.h"

#include <cwctype>

#include "legacy/windows_api.h"
#include "legacy/windows_text.h"

namespace desktop::settings_platform {

namespace {

bool isSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// The absolute path (C:\..., \\server\share\...) an environment variable holds, in UTF-8; empty
// when it is unset, empty or relative. Read wide: a user's folder may have a name the ANSI code
// page cannot write.
std::string fromEnvironment(const wchar_t* name) {
  const DWORD needed = GetEnvironmentVariableW(name, nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  const DWORD got = GetEnvironmentVariableW(name, value.data(), needed);
  if (got == 0 || got >= needed) return {};
  value.resize(got);
  const bool drive = value.size() >= 3 && std::iswalpha(value[0]) && value[1] == L':' && isSeparator(value[2]);
  const bool share = value.size() >= 2 && isSeparator(value[0]) && isSeparator(value[1]);
  return drive || share ? legacy::utf8FromWide(value) : std::string();
}

}  // namespace

const std::string_view kLineEnd = "\r\n";

// %LOCALAPPDATA%, else %APPDATA%.
std::string configurationFolder() {
  std::string base = fromEnvironment(L"LOCALAPPDATA");
  return base.empty() ? fromEnvironment(L"APPDATA") : base;
}

}  // namespace desktop::settings_platform
