// desktop_run_win32.exe: one generation run of the Windows program's window, with nobody at the
// keyboard. The real application (frame, directory dialog, generation window) runs on this thread;
// a hook of its window events plays the operator: the menu command, DIR in the dialog and
// "&Selecionar", "&Gerar" once the window shows, OK on the completion notice, "&Fechar" once the
// focus is back on it, then the frame closed. Prints how long the run took from the press to the
// notice and what the window showed when the notice came (its log's rows and last row, whether
// both bars were full), for bench/wine.sh to set beside ctbgen.exe. gexlot.INI goes to a
// temporary folder; the desktop's drag setting is left alone.
//
//   desktop_run_win32.exe DIR

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app_win32/application.h"
#include "app_win32/resource.h"
#include "app_win32/win32_text.h"
#include "desktop/drag_setting.h"
#include "legacy/file_io.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Operator {
  std::wstring directory;
  enum class Step { Frame, Dialog, Window, Running, Noticed, Closing, Done } step = Step::Frame;
  Clock::time_point pressed, noticed;
  int logRows = -1;
  std::wstring lastRow;
  bool barsFull = false;
  bool errorShown = false;
  HWND frame = nullptr, window = nullptr;
} op;

HHOOK hook = nullptr;

std::wstring titleOf(HWND hwnd) {
  wchar_t text[256] = {};
  GetWindowTextW(hwnd, text, static_cast<int>(std::size(text)));
  return text;
}

bool barFull(HWND bar) {
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  return static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)) == range.iHigh;
}

// What the window shows behind the notice.
void noteWindow(HWND window) {
  HWND list = GetDlgItem(window, IDC_LIST);
  op.logRows = ListView_GetItemCount(list);
  if (op.logRows > 0) {
    wchar_t buffer[512] = {};
    LVITEMW item{};
    item.pszText = buffer;
    item.cchTextMax = static_cast<int>(std::size(buffer));
    SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(op.logRows - 1), reinterpret_cast<LPARAM>(&item));
    op.lastRow = buffer;
  }
  op.barsFull = barFull(GetDlgItem(window, IDC_PROGRESS1)) && barFull(GetDlgItem(window, IDC_PROGRESS2));
}

void command(HWND hwnd, int id) { PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

LRESULT CALLBACK events(int code, WPARAM wParam, LPARAM lParam) {
  const auto hwnd = reinterpret_cast<HWND>(wParam);
  if (code == HCBT_ACTIVATE) {
    const std::wstring title = titleOf(hwnd);
    if (op.step == Operator::Step::Frame && title == L"Gerador de aquivo texto para integração") {
      op.frame = hwnd;
      op.step = Operator::Step::Dialog;
      command(hwnd, IDM_GERAR_ARQUIVO_MAGNETICO);
    } else if (op.step == Operator::Step::Dialog && title == L"Selecionar Diretório") {
      op.step = Operator::Step::Window;
      SetDlgItemTextW(hwnd, IDC_DIRETORIO, op.directory.c_str());
      command(hwnd, IDC_SELECIONA);
    } else if (op.step == Operator::Step::Window && title == L"Contabilidade DOS") {
      // Handled once the window has finished opening, as the operator's press would be.
      op.window = hwnd;
      op.step = Operator::Step::Running;
      op.pressed = Clock::now();
      command(hwnd, IDC_GERAR);
    } else if (op.step == Operator::Step::Running && title == L"Conclusão") {
      op.noticed = Clock::now();
      op.step = Operator::Step::Noticed;
      noteWindow(op.window);
      command(hwnd, IDOK);
    } else if (op.step != Operator::Step::Done && GetParent(hwnd) == nullptr && title != L"Contabilidade DOS" &&
               title != L"Selecionar Diretório" && title != L"Gerador de aquivo texto para integração") {
      // Any other box (a table error): note it, answer it; the run has no notice then.
      std::fprintf(stderr, "desktop_run_win32: a box \"%s\"\n", win32::narrow(title).c_str());
      op.errorShown = true;
      command(hwnd, IDOK);
    }
  } else if (code == HCBT_SETFOCUS) {
    // The run over, the focus goes to "&Fechar"; once the window is gone, to the frame.
    if (op.step == Operator::Step::Noticed && GetParent(hwnd) == op.window && GetDlgCtrlID(hwnd) == IDC_FECHAR) {
      op.step = Operator::Step::Closing;
      command(op.window, IDC_FECHAR);
    } else if (op.step == Operator::Step::Closing && hwnd == op.frame) {
      op.step = Operator::Step::Done;
      PostMessageW(op.frame, WM_CLOSE, 0, 0);
    }
  }
  return CallNextHookEx(hook, code, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_run_win32 DIR\n");
    return 2;
  }
  op.directory = argv[1];
  if (op.directory.empty() || op.directory.back() != L'\\') op.directory += L'\\';
  wchar_t temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  const std::filesystem::path settings =
      std::filesystem::path(temp) / ("ctbgen-desktop-run-" + std::to_string(GetCurrentProcessId())) / "gexlot.INI";

  desktop::StandInDragSetting drag(false);
  win32::Application app(legacy::systemFileIo(), drag, win32::narrow(settings.wstring()));
  hook = SetWindowsHookExW(WH_CBT, events, nullptr, GetCurrentThreadId());
  const int code = app.run();
  UnhookWindowsHookEx(hook);
  std::error_code ignored;
  std::filesystem::remove_all(settings.parent_path(), ignored);

  if (op.step != Operator::Step::Done || op.noticed == Clock::time_point{}) {
    std::fprintf(stderr, "desktop_run_win32: the run did not reach its completion notice\n");
    return 1;
  }
  const double seconds = std::chrono::duration<double>(op.noticed - op.pressed).count();
  std::printf("run_seconds=%.3f\n", seconds);
  std::printf("log_rows=%d\nlast_log_row=%s\nbars_full=%d\n", op.logRows, win32::narrow(op.lastRow).c_str(),
              op.barsFull ? 1 : 0);
  return op.errorShown ? 1 : code;
}
