#pragma once
// The system's folder chooser, as the directory dialog and the reconciliation's report place show it.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace win32 {

// The folder chooser modal to `owner`, titled `title` (UTF-8), opening at `start` when that names
// a folder, offering the one file type `filter` (all files) when it is not empty. The folder the
// operator chose, or nothing when the operator cancelled or the chooser could not be shown. The
// process's current directory is left as it was.
std::optional<std::wstring> chooseFolder(HWND owner, std::string_view title, const std::wstring& start,
                                         std::string_view filter = {});

}  // namespace win32
