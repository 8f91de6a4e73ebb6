/*
 * Shows the shell's IFileOpenDialog in folder mode and turns the chosen item into a file system
 * path. COM must already be initialised on the calling thread, or creating the dialog fails and
 * the result is empty.
 */
#include "app_win32/folder_chooser.h"

#include <shobjidl.h>

#include "app_win32/win32_text.h"

namespace win32 {

std::optional<std::wstring> chooseFolder(HWND owner, std::string_view title, const std::wstring& start,
                                         std::string_view filter) {
  IFileOpenDialog* chooser = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&chooser)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  // Read first so that the dialog's default options survive the additions.
  chooser->GetOptions(&options);
  chooser->SetOptions(options | FOS_PICKFOLDERS | FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  chooser->SetTitle(widen(title).c_str());
  const std::wstring type = widen(filter);
  if (!type.empty()) {
    const COMDLG_FILTERSPEC types[] = {{type.c_str(), L"*.*"}};
    chooser->SetFileTypes(1, types);
  }
  IShellItem* folder = nullptr;
  // A start path that cannot be parsed is skipped, and the dialog picks its own folder.
  if (!start.empty() && SUCCEEDED(SHCreateItemFromParsingName(start.c_str(), nullptr, IID_IShellItem,
                                                              reinterpret_cast<void**>(&folder)))) {
    chooser->SetFolder(folder);
    folder->Release();
  }
  std::optional<std::wstring> chosen;
  // Cancelling makes Show() return a failure code, so `chosen` stays empty.
  if (SUCCEEDED(chooser->Show(owner))) {
    IShellItem* result = nullptr;
    PWSTR path = nullptr;
    if (SUCCEEDED(chooser->GetResult(&result)) && SUCCEEDED(result->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
      // Copies the text, so the shell's buffer can be freed.
      chosen = path;
      CoTaskMemFree(path);
    }
    if (result) result->Release();
  }
  chooser->Release();
  return chosen;
}

}  // namespace win32
