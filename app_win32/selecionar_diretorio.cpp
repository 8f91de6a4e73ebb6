// The dialog SelecionarDiretorio: the entry with the root directory, the folder chooser, and
// "&Selecionar" that opens the generation window. The directory rules are desktop/directory_rules.h.
#include <windows.h>

#include <commctrl.h>
#include <shobjidl.h>

#include <optional>
#include <string>
#include <string_view>

#include "app_win32/application.h"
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
  bool generating = false;  // the generation window is open over the dialog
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
  const desktop::DirectoryChoice choice = desktop::selectDirectory(typed, application().io());
  if (!choice.accepted()) {
    refuse(dialog, *choice.refusal);
    return;
  }
  if (choice.directory != typed) SetWindowTextW(entry, widen(choice.directory).c_str());
  // Once the generation window has closed there is nothing left to do here: it ends the dialog.
  Dialog& d = *dialogOf(dialog);
  d.generating = true;
  const bool opened = runGeraTextoContabilidade(dialog, choice.directory);
  d.generating = false;
  if (!opened) focusEntry(dialog);
}

}  // namespace

bool prepareChooser(IFileDialog& chooser) {
  FILEOPENDIALOGOPTIONS options = 0;
  if (FAILED(chooser.GetOptions(&options))) options = 0;
  // Folder selection, and the process's current directory left as it was.
  if (FAILED(chooser.SetOptions(options | FOS_PICKFOLDERS | FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM |
                                FOS_PATHMUSTEXIST))) {
    return false;
  }
  chooser.SetTitle(widen(desktop::kChooserTitle).c_str());
  // The filter "Todos os Arquivos" in the file type box where the folder mode keeps one (Wine's
  // does); Windows refuses file types in that mode, and there the words stand as the label of the
  // name box instead, so the operator reads them all the same.
  const std::wstring filter = widen(desktop::kChooserFilter);
  const COMDLG_FILTERSPEC types[] = {{filter.c_str(), L"*.*"}};
  if (SUCCEEDED(chooser.SetFileTypes(1, types)) && SUCCEEDED(chooser.SetFileTypeIndex(1))) return true;
  chooser.SetFileNameLabel(filter.c_str());
  return true;
}

std::optional<std::string> chooseFolder(HWND owner, std::string_view title, const std::wstring& start) {
  IFileOpenDialog* chooser = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&chooser)))) {
    return std::nullopt;
  }
  std::optional<std::string> chosen;
  if (prepareChooser(*chooser)) {
    chooser->SetTitle(widen(title).c_str());
    IShellItem* folder = nullptr;
    if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                                reinterpret_cast<void**>(&folder)))) {
      chooser->SetFolder(folder);
      folder->Release();
    }
    IShellItem* result = nullptr;
    PWSTR path = nullptr;
    if (SUCCEEDED(chooser->Show(owner)) && SUCCEEDED(chooser->GetResult(&result)) &&
        SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      chosen = narrow(path);
      CoTaskMemFree(path);
    }
    if (result) result->Release();
  }
  chooser->Release();
  return chosen;
}

namespace {

// The folder chooser, starting from the entry's directory; a cancel changes nothing.
void pesquisarDiretorio(HWND dialog) {
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  if (const std::optional<std::string> path = chooseFolder(dialog, desktop::kChooserTitle, windowText(entry))) {
    const desktop::DirectoryChoice choice = desktop::chosenDirectory(*path);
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
      // Under the generation window the dialog takes no command: no second window, no close
      // that would leave that window open.
      if (const Dialog* d = dialogOf(dialog); d && d->generating) return TRUE;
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
        case IDC_AJUDA:
          showHelp(dialog, desktop::HelpTopic::Directory);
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
