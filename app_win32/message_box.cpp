#include "app_win32/message_box.h"

#include <string>

#include "app_win32/resource.h"
#include "app_win32/win32_text.h"

namespace win32 {
namespace {

void show(HWND owner, const std::wstring& title, const std::wstring& text, UINT style, LPCWSTR icon) {
  MSGBOXPARAMSW params{};
  params.cbSize = sizeof params;
  params.hwndOwner = owner;
  params.hInstance = GetModuleHandleW(nullptr);
  params.lpszText = text.c_str();
  params.lpszCaption = title.c_str();
  params.dwStyle = MB_OK | style | (owner ? 0 : MB_TASKMODAL);
  params.lpszIcon = icon;
  params.dwLanguageId = MAKELANGID(LANG_PORTUGUESE, SUBLANG_PORTUGUESE_BRAZILIAN);
  // A box enables its owner again as it closes, even an owner that a window of ours keeps
  // disabled (the directory dialog under the generation window, while that window opens): the
  // owner is left as the box found it, so that the chain of modal windows holds.
  const bool ownerEnabled = owner == nullptr || IsWindowEnabled(owner);
  MessageBoxIndirectW(&params);
  if (!ownerEnabled && IsWindow(owner)) EnableWindow(owner, FALSE);
}

}  // namespace

void showQuestion(HWND owner, const desktop::Question& q) {
  std::wstring text = widen(q.text);
  if (!q.detail.empty()) text += L"\n\n" + widen(q.detail);
  const std::wstring title = widen(q.title);
  switch (q.kind) {
    case desktop::Question::Kind::Notice:
    case desktop::Question::Kind::Fatal:
      show(owner, title, text, MB_ICONEXCLAMATION, nullptr);
      break;
    case desktop::Question::Kind::RunError:
      show(owner, title, text, MB_ICONHAND, nullptr);
      break;
    case desktop::Question::Kind::Completion:
      MessageBeep(MB_ICONEXCLAMATION);
      show(owner, title, text, MB_USERICON, MAKEINTRESOURCEW(IDI_CHECKMARK));
      break;
  }
}

void showStop(HWND owner, std::string_view title, std::string_view text) {
  show(owner, widen(title), widen(text), MB_ICONHAND, nullptr);
}

void showInformation(HWND owner, std::string_view title, std::string_view text) {
  show(owner, widen(title), widen(text), MB_ICONINFORMATION, nullptr);
}

}  // namespace win32
