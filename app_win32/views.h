#pragma once
// The three windows of the Windows front end. Each only draws and forwards input: the rules are
// the desktop core's (desktop/).

#include <windows.h>

#include <shobjidl.h>

#include <optional>
#include <string>
#include <string_view>

#include "desktop/help.h"

namespace win32 {

class Application;

// The frame Main: registers its class and creates the window (shown). Returns null on failure.
HWND createMainFrame(Application& app, int show);

// The dialog SelecionarDiretorio, modal to `owner`; returns when it has closed.
void runSelecionarDiretorio(HWND owner);

// The folder chooser set up as the dialog opens it: folder mode, the process's current directory
// kept, the title, and the filter "Todos os Arquivos" as a file type or, where the folder mode
// takes none, as the name box's label. False when the folder mode was refused (nothing is shown).
bool prepareChooser(IFileDialog& chooser);

// The folder chooser as prepareChooser sets it up, titled `title` (UTF-8), modal to `owner`,
// opening at `start` when it names a folder: the chosen folder (UTF-8), nothing on a cancel.
std::optional<std::string> chooseFolder(HWND owner, std::string_view title, const std::wstring& start = {});

// The window Gera_Texto_Contabilidade over `directory` (UTF-8, with its trailing separator),
// modal to the directory dialog, which it ends (EndDialog) as it closes; returns when it has
// closed. False when the window could not be created: the dialog stays open.
bool runGeraTextoContabilidade(HWND dialog, const std::string& directory);

// What every window shares: the application icon, pixels of dialog units, icons at a size.
void setWindowIcons(HWND window);
HICON loadIcon(int id, int pixels);
int scaleForWindow(HWND window, int pixels96);

// Window messages the views post to themselves.
enum : UINT {
  kWakeMessage = WM_APP + 1,      // the run changed what the window shows
  kQuestionMessage = WM_APP + 2,  // a message box is waiting to be shown
  kOpenedMessage = WM_APP + 3,    // wParam: the tables opened
  kFinishedMessage = WM_APP + 4,  // wParam: generator::RunResult::Status
  kClosedMessage = WM_APP + 5,    // the tables are closed
  kReportedMessage = WM_APP + 6,  // the reconciliation report is written (or could not be)
  kDetectedMessage = WM_APP + 7,  // the texts' code page has been surveyed
};

// ShellExecuteW "open" on a file or URL: what the help page and the report open with by default;
// false when nothing could open it.
bool shellOpen(HWND owner, const std::wstring& target);

// "&Ajuda": the help page beside the program, at the section of `topic`, in the browser; a box
// says so when the page is missing or could not be opened.
void showHelp(HWND owner, desktop::HelpTopic topic);
// How the page is opened (ShellExecuteW "open" on its file: URL unless a test replaced it); false
// when it could not be.
using HelpOpener = bool (*)(HWND owner, const std::wstring& url);
void setHelpOpener(HelpOpener opener);

// How "Conferência" opens the written report (ShellExecuteW "open" unless a test replaced it);
// false when it could not be opened.
using ReportOpener = bool (*)(HWND owner, const std::wstring& htmlPath);
void setReportOpener(ReportOpener opener);

}  // namespace win32

namespace generator {
class Display;
}

namespace win32 {
// The display a run of this generation window reports to (for the tests, which feed it directly).
generator::Display* generationDisplay(HWND window);
}  // namespace win32
