// "&Ajuda" in both windows: the help page beside ctbgen-gui.exe, opened in the browser at the
// window's section.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <string>

#include "app_win32/message_box.h"
#include "app_win32/views.h"
#include "app_win32/win32_text.h"
#include "desktop/help.h"

namespace win32 {
namespace {

// showHelp calls this without a null test: setHelpOpener puts shellOpen back when given an empty
// opener.
HelpOpener helpOpener = shellOpen;

std::wstring programDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A truncated path returns the full buffer size, so only n below the size is a whole path;
    // otherwise the buffer doubles and the call repeats. A failed call returns 0, which ends as an
    // empty directory.
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// file:///C:/Program%20Files/ctbgen/ajuda.html#geracao: the path's UTF-8 bytes, every one that
// a URL may not hold as it is percent-encoded.
std::wstring fileUrl(const std::string& path, std::string_view anchor) {
  std::string url = "file:///";
  // Unsigned, so that a byte above 0x7F prints as two hex digits and fits hex[4]: "ç" is C3 A7 and
  // becomes %C3%A7. A '#' in the path becomes %23, leaving the one added below to start the
  // anchor.
  for (const unsigned char c : path) {
    if (c == '\\') {
      url += '/';
    } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               std::string_view("-._~/:").find(static_cast<char>(c)) != std::string_view::npos) {
      url += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  url += '#';
  url += anchor;
  return widen(url);
}

}  // namespace

bool shellOpen(HWND owner, const std::wstring& target) {
  // ShellExecuteW reports success as a value above 32; the HINSTANCE it returns is only a number.
  return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

void showHelp(HWND owner, desktop::HelpTopic topic) {
  const std::string path = desktop::helpPath(narrow(programDirectory()));
  // Tested before opening, so that a missing page and a failed opener get different messages.
  if (GetFileAttributesW(widen(path).c_str()) == INVALID_FILE_ATTRIBUTES) {
    showInformation(owner, desktop::kHelpTitle, desktop::helpMissingText(path));
  } else if (!helpOpener(owner, fileUrl(path, desktop::helpAnchor(topic)))) {
    showInformation(owner, desktop::kHelpTitle, desktop::helpNotOpenedText(path));
  }
}

void setHelpOpener(HelpOpener opener) { helpOpener = opener ? opener : shellOpen; }

}  // namespace win32
