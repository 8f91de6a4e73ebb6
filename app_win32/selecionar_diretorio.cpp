// The dialog SelecionarDiretorio: the entry with the root directory, the folder chooser, and
// "&Selecionar" that opens the generation window. The directory rules are desktop/directory_rules.h.
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "app_win32/folder_chooser.h"
#include "app_win32/message_box.h"
#include "app_win32/resource.h"
#include "app_win32/views.h"
#include "app_win32/win32_text.h"
#include "desktop/directory_rules.h"

namespace win32 {
namespace {

struct Dialog {
  HWND tooltip = nullptr;
  HICON icons[4]{};
};

Dialog* dialogOf(HWND hwnd) { return reinterpret_cast<Dialog*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

std::wstring windowText(HWND control) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

void setButtonIcon(HWND dialog, int control, int icon, int pixels, HICON& keep) {
  keep = loadIcon(icon, scaleForWindow(dialog, pixels));
  SendDlgItemMessageW(dialog, control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(keep));
}

void addTooltip(HWND dialog, Dialog& d, int control, const wchar_t* text) {
  d.tooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, dialog, nullptr, GetModuleHandleW(nullptr), nullptr);
  TTTOOLINFOW info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = dialog;
  info.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(dialog, control));
  info.lpszText = const_cast<wchar_t*>(text);
  SendMessageW(d.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
}

void focusEntry(HWND dialog) {
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(entry), TRUE);
  SendMessageW(entry, EM_SETSEL, 0, -1);
}

void refuse(HWND dialog, const desktop::DirectoryRefusal& refusal) {
  showStop(dialog, refusal.title, refusal.text);
  focusEntry(dialog);
}

void selecionar(HWND dialog) {
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  const std::string typed = narrow(windowText(entry));
  const desktop::DirectoryChoice choice = desktop::selectDirectory(typed);
  if (!choice.accepted()) {
    refuse(dialog, *choice.refusal);
    return;
  }
  if (choice.directory != typed) SetWindowTextW(entry, widen(choice.directory).c_str());
  runGeraTextoContabilidade(dialog, choice.directory);
  // Once the generation window has closed there is nothing left to do here.
  EndDialog(dialog, IDOK);
}

// The folder chooser, starting from the entry's directory; a cancel changes nothing.
void pesquisarDiretorio(HWND dialog) {
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  if (const auto path = chooseFolder(dialog, desktop::kChooserTitle, windowText(entry), desktop::kChooserFilter)) {
    const desktop::DirectoryChoice choice = desktop::chosenDirectory(narrow(*path));
    if (!choice.accepted()) {
      refuse(dialog, *choice.refusal);
      return;
    }
    SetWindowTextW(entry, widen(choice.directory).c_str());
  }
  focusEntry(dialog);
}

INT_PTR CALLBACK dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* d = new Dialog;
      SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(d));
      setWindowIcons(dialog);
      setButtonIcon(dialog, IDC_PESQUISA_DIRETORIO, IDI_FOLDER, 16, d->icons[0]);
      setButtonIcon(dialog, IDC_SELECIONA, IDI_CHECKMARK, 16, d->icons[1]);
      setButtonIcon(dialog, IDC_CANCELA, IDI_CANCEL, 16, d->icons[2]);
      setButtonIcon(dialog, IDC_AJUDA, IDI_HELP, 16, d->icons[3]);
      addTooltip(dialog, *d, IDC_DIRETORIO, L"Diretório");
      // The default at every opening; nothing of an earlier choice is remembered.
      SetDlgItemTextW(dialog, IDC_DIRETORIO, widen(desktop::kDefaultDirectory).c_str());
      focusEntry(dialog);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_SELECIONA:
          selecionar(dialog);
          return TRUE;
        case IDC_PESQUISA_DIRETORIO:
          pesquisarDiretorio(dialog);
          return TRUE;
        case IDC_CANCELA:  // also Escape and the close box
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        case IDC_AJUDA:  // no action
          return TRUE;
      }
      break;
    case WM_DESTROY:
      if (Dialog* d = dialogOf(dialog)) {
        for (HICON icon : d->icons) {
          if (icon) DestroyIcon(icon);
        }
        delete d;
        SetWindowLongPtrW(dialog, DWLP_USER, 0);
      }
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void runSelecionarDiretorio(HWND owner) {
  DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_SELECIONAR_DIRETORIO), owner, dialogProc, 0);
}

}  // namespace win32
