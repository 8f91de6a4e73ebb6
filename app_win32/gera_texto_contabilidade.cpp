// The window Gera_Texto_Contabilidade: the log list (a ListView in owner-data mode, which asks for
// the visible entries only), "Geral", the two bars, the caption, "&Gerar", "&Fechar", "&Ajuda" and
// the code page choice. The run is on the core's worker thread; what it reports is coalesced by
// the core and drawn here on a timer, paced by the core's RepaintPacer.
#include <windows.h>

#include <commctrl.h>

#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "app_win32/application.h"
#include "app_win32/folder_chooser.h"
#include "app_win32/message_box.h"
#include "app_win32/resource.h"
#include "app_win32/views.h"
#include "app_win32/win32_text.h"
#include "desktop/codepage_choice.h"
#include "desktop/directory_rules.h"
#include "desktop/display_coalescer.h"
#include "desktop/generation_state.h"
#include "desktop/generation_worker.h"
#include "desktop/operator_answer.h"
#include "desktop/report_place.h"
#include "legacy/codepage.h"

namespace win32 {
namespace {

constexpr UINT_PTR kRepaintTimer = 1;

struct Start {
  std::string directory;  // the engine's bytes
  bool done = false;
};
constexpr int kListColumnDialogUnits = 1020;  // the column's width; the list scrolls sideways

struct Window {
  HWND hwnd = nullptr;
  bool* done = nullptr;  // the modal loop's end
  desktop::GenerationState state;
  desktop::RepaintPacer pacer;
  bool timerPending = false;
  desktop::OperatorQuestions questions{[this] { PostMessageW(hwnd, kQuestionMessage, 0, 0); }};
  desktop::QuestionReporter errors{questions, [] { application().endAfterFatal(); }};
  desktop::DisplayCoalescer display{[this] { PostMessageW(hwnd, kWakeMessage, 0, 0); }, questions};
  std::unique_ptr<desktop::GenerationWorker> worker;
  std::mutex reportMutex;  // guards what the worker hands over: the report and the suggestion
  std::optional<reconcile::ConferenciaResult> report;  // from the worker, for kReportedMessage
  std::string suggestion;                               // from the worker, for kDetectedMessage
  bool reportPlaceAsked = false;  // the report under way was refused beside CTB.TXT once
  HFONT buttonFont = nullptr;
  HICON icons[3]{};
  std::wstring tipText;  // the whole entry under the mouse
};

bool shellOpen(HWND owner, const std::wstring& path) {
  return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}
ReportOpener reportOpener = shellOpen;

Window* windowOf(HWND hwnd) { return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, DWLP_USER)); }

HWND item(HWND hwnd, int id) { return GetDlgItem(hwnd, id); }

// The code page choice: one radio button each, "Nenhuma" (the bytes as they are) at the start.
const struct {
  int control;
  legacy::Codepage codepage;
} kCodepages[] = {
    {IDC_CODEPAGE_NENHUMA, legacy::Codepage::None},
    {IDC_CODEPAGE_850, legacy::Codepage::Cp850},
    {IDC_CODEPAGE_860, legacy::Codepage::Cp860},
    {IDC_CODEPAGE_437, legacy::Codepage::Cp437},
};
static_assert(std::size(kCodepages) == std::size(desktop::kCodepageEntries));

void showBar(HWND bar, const desktop::BarModel& model) {
  const desktop::BarView v = desktop::barView(model);
  SendMessageW(bar, PBM_SETRANGE32, 0, v.maximum);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(v.value), 0);
}

void setInputEnabled(Window& w) {
  const BOOL on = w.state.inputEnabled() ? TRUE : FALSE;
  for (int id : {IDC_GERAR, IDC_FECHAR, IDC_HELP_GERA, IDC_CODEPAGE_PROMPT}) EnableWindow(item(w.hwnd, id), on);
  for (const auto& c : kCodepages) EnableWindow(item(w.hwnd, c.control), on);
  EnableWindow(item(w.hwnd, IDC_CONFERENCIA), w.state.reportEnabled() ? TRUE : FALSE);
}

void applyFocus(Window& w, desktop::Focus focus) {
  switch (focus) {
    case desktop::Focus::Unchanged:
      break;
    case desktop::Focus::List:
      SendMessageW(w.hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(w.hwnd, IDC_LIST)), TRUE);
      break;
    case desktop::Focus::Fechar:
      // The default button too, so that Enter closes the window.
      SendMessageW(w.hwnd, DM_SETDEFID, IDC_FECHAR, 0);
      SendMessageW(w.hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(w.hwnd, IDC_FECHAR)), TRUE);
      break;
  }
}

// Takes what the run changed and draws it.
void draw(Window& w) {
  if (w.timerPending) {
    KillTimer(w.hwnd, kRepaintTimer);
    w.timerPending = false;
  }
  const desktop::Changes changes = w.state.apply(w.display.take());
  w.pacer.drawn(desktop::RepaintPacer::Clock::now());
  HWND list = item(w.hwnd, IDC_LIST);
  const auto count = static_cast<int>(w.state.log().size());
  if (changes.listReset) {
    ListView_SetItemCount(list, count);
    InvalidateRect(list, nullptr, TRUE);
  } else if (changes.linesAdded()) {
    ListView_SetItemCountEx(list, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  if (changes.linesAdded() && count > 0) {
    // The newest entry selected and in view, and the list has the focus, as after every line.
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemState(list, count - 1, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list, count - 1, FALSE);
    if (IsWindowVisible(w.hwnd)) applyFocus(w, desktop::Focus::List);
  }
  if (changes.captionChanged) SetDlgItemTextW(w.hwnd, IDC_ARQUIVO, widen(w.state.caption()).c_str());
  if (changes.overallChanged) showBar(item(w.hwnd, IDC_PROGRESS1), w.state.overall());
  if (changes.tableChanged) showBar(item(w.hwnd, IDC_PROGRESS2), w.state.table());
}

void wake(Window& w) {
  if (w.timerPending) return;
  const auto wait = w.pacer.due(desktop::RepaintPacer::Clock::now());
  if (wait.count() <= 0) {
    draw(w);
    return;
  }
  w.timerPending = true;
  SetTimer(w.hwnd, kRepaintTimer, static_cast<UINT>(wait.count()), nullptr);
}

// A message box the worker waits on: over the final state, modal to this window (or, before the
// window shows, to the dialog under it).
void answerQuestion(Window& w) {
  const std::optional<desktop::Question> question = w.questions.current();
  if (!question) return;
  draw(w);
  HWND owner = IsWindowVisible(w.hwnd) ? w.hwnd : GetWindow(w.hwnd, GW_OWNER);
  showQuestion(owner, *question);
  w.questions.answer();
}

void gerar(Window& w) {
  if (!w.state.beginRun()) return;
  setInputEnabled(w);
  legacy::Codepage codepage = legacy::Codepage::None;
  for (const auto& c : kCodepages) {
    if (IsDlgButtonChecked(w.hwnd, c.control) == BST_CHECKED) codepage = c.codepage;
  }
  w.worker->run(codepage);
}

void conferir(Window& w) {
  if (!w.state.beginReport()) return;
  setInputEnabled(w);
  w.worker->conferir();
}

void reported(Window& w) {
  std::optional<reconcile::ConferenciaResult> result;
  {
    std::lock_guard lock(w.reportMutex);
    result.swap(w.report);
  }
  if (!result) return;
  const desktop::ReportStep step = desktop::reportStep(*result, w.reportPlaceAsked);
  if (step.kind == desktop::ReportStep::Kind::AskWhere) {
    // Refused beside CTB.TXT: the operator says where, once; the report state lasts until then.
    w.reportPlaceAsked = true;
    const std::wstring refusedPlace = std::filesystem::path(widen(result->htmlPath)).parent_path().wstring();
    if (const auto chosen = chooseFolder(w.hwnd, step.text, refusedPlace)) {
      w.worker->conferir(narrow(*chosen));
      return;
    }
  }
  w.reportPlaceAsked = false;
  w.state.finishReport();
  setInputEnabled(w);
  if (step.kind != desktop::ReportStep::Kind::Open) {
    showStop(w.hwnd, desktop::kReportTitle, result->error);
  } else if (!reportOpener(w.hwnd, widen(result->htmlPath))) {
    showInformation(w.hwnd, desktop::kReportTitle,
                    desktop::reportNotOpenedText(result->htmlPath));
  }
}

void fechar(Window& w) {
  // Not while a run lasts (nor while the tables are being opened or closed).
  if (!w.state.beginClose()) return;
  setInputEnabled(w);
  w.worker->close();
}

void listDisplayInfo(Window& w, NMLVDISPINFOW& info) {
  if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
  const auto& log = w.state.log();
  const auto row = static_cast<std::size_t>(info.item.iItem);
  if (row >= log.size()) {
    info.item.pszText[0] = L'\0';
    return;
  }
  const std::wstring text = widen(legacy::cutUtf8(log[row], desktop::kListColumnChars));
  lstrcpynW(info.item.pszText, text.c_str(), info.item.cchTextMax);
}

// The whole entry (all of its 300 characters) as the list's tooltip.
void listInfoTip(Window& w, NMLVGETINFOTIPW& tip) {
  const auto& log = w.state.log();
  const auto row = static_cast<std::size_t>(tip.iItem);
  if (row >= log.size() || tip.cchTextMax <= 0) return;
  w.tipText = widen(log[row]);
  lstrcpynW(tip.pszText, w.tipText.c_str(), tip.cchTextMax);
}

void setUp(HWND hwnd, Window& w, Start& start) {
  const std::string& directory = start.directory;
  w.hwnd = hwnd;
  w.done = &start.done;
  setWindowIcons(hwnd);

  HWND list = item(hwnd, IDC_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
  RECT column{0, 0, kListColumnDialogUnits, 0};
  MapDialogRect(hwnd, &column);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH | LVCF_FMT;
  col.fmt = LVCFMT_LEFT;
  col.cx = column.right;
  ListView_InsertColumn(list, 0, &col);

  for (int id : {IDC_PROGRESS1, IDC_PROGRESS2}) showBar(item(hwnd, id), desktop::BarModel{});

  // "&Gerar", "&Fechar", "&Ajuda": Arial 10 bold, each with its icon.
  HDC dc = GetDC(hwnd);
  const int height = -MulDiv(10, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(hwnd, dc);
  w.buttonFont = CreateFontW(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial");
  const struct {
    int control, icon;
  } buttons[] = {{IDC_GERAR, IDI_GENERATE}, {IDC_FECHAR, IDI_CANCEL}, {IDC_HELP_GERA, IDI_HELP}};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    SendDlgItemMessageW(hwnd, buttons[i].control, WM_SETFONT, reinterpret_cast<WPARAM>(w.buttonFont), TRUE);
    w.icons[i] = loadIcon(buttons[i].icon, scaleForWindow(hwnd, 24));
    SendDlgItemMessageW(hwnd, buttons[i].control, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(w.icons[i]));
  }

  for (const auto& c : kCodepages) {
    CheckDlgButton(hwnd, c.control, c.codepage == legacy::Codepage::None ? BST_CHECKED : BST_UNCHECKED);
  }

  setInputEnabled(w);
  desktop::GenerationWorker::Callbacks callbacks;
  callbacks.opened = [hwnd](bool ok) { PostMessageW(hwnd, kOpenedMessage, ok ? 1 : 0, 0); };
  callbacks.finished = [hwnd](generator::RunResult result) {
    PostMessageW(hwnd, kFinishedMessage, static_cast<WPARAM>(result.status), 0);
  };
  callbacks.closed = [hwnd] { PostMessageW(hwnd, kClosedMessage, 0, 0); };
  callbacks.detected = [&w, hwnd](legacy::CodepageGuess guess) {
    {
      std::lock_guard lock(w.reportMutex);
      w.suggestion = desktop::suggestionText(guess);
    }
    PostMessageW(hwnd, kDetectedMessage, 0, 0);
  };
  callbacks.reported = [&w, hwnd](reconcile::ConferenciaResult result) {
    {
      std::lock_guard lock(w.reportMutex);
      w.report = std::move(result);
    }
    PostMessageW(hwnd, kReportedMessage, 0, 0);
  };
  w.worker = std::make_unique<desktop::GenerationWorker>(directory, w.display, w.errors, std::move(callbacks));
  w.worker->open();
}


INT_PTR CALLBACK windowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Window* w = windowOf(hwnd);
  switch (message) {
    case WM_INITDIALOG: {
      w = new Window;
      SetWindowLongPtrW(hwnd, DWLP_USER, reinterpret_cast<LONG_PTR>(w));
      setUp(hwnd, *w, *reinterpret_cast<Start*>(lParam));
      return FALSE;  // hidden until the tables are open
    }
    case kOpenedMessage: {
      const desktop::Focus focus = w->state.opened(wParam != 0);
      if (wParam == 0) {
        // A fatal error ends the program from the worker; any other failure just ends the window.
        *w->done = true;
        return TRUE;
      }
      setInputEnabled(*w);
      ShowWindow(hwnd, SW_SHOW);
      SetForegroundWindow(hwnd);
      applyFocus(*w, focus);
      return TRUE;
    }
    case kWakeMessage:
      wake(*w);
      return TRUE;
    case WM_TIMER:
      if (wParam == kRepaintTimer) draw(*w);
      return TRUE;
    case kQuestionMessage:
      answerQuestion(*w);
      return TRUE;
    case kFinishedMessage: {
      draw(*w);
      const desktop::Focus focus = w->state.finishRun(static_cast<generator::RunResult::Status>(wParam));
      setInputEnabled(*w);
      applyFocus(*w, focus);
      return TRUE;
    }
    case kReportedMessage:
      reported(*w);
      return TRUE;
    case kDetectedMessage: {
      std::string text;
      {
        std::lock_guard lock(w->reportMutex);
        text = w->suggestion;
      }
      SetDlgItemTextW(hwnd, IDC_CODEPAGE_SUGESTAO, widen(text).c_str());
      return TRUE;
    }
    case kClosedMessage:
      w->state.closed();
      *w->done = true;
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GERAR:
          gerar(*w);
          return TRUE;
        case IDC_FECHAR:
        case IDCANCEL:  // Escape and the close box
          fechar(*w);
          return TRUE;
        case IDC_HELP_GERA:  // no action
          return TRUE;
        case IDC_CONFERENCIA:
          conferir(*w);
          return TRUE;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      if (w && header->idFrom == IDC_LIST) {
        if (header->code == LVN_GETDISPINFOW) listDisplayInfo(*w, *reinterpret_cast<NMLVDISPINFOW*>(lParam));
        if (header->code == LVN_GETINFOTIPW) listInfoTip(*w, *reinterpret_cast<NMLVGETINFOTIPW*>(lParam));
        return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      if (w) {
        KillTimer(hwnd, kRepaintTimer);
        w->questions.abandon();
        w->worker.reset();  // joins the worker; the tables are closed by then
        for (HICON icon : w->icons) {
          if (icon) DestroyIcon(icon);
        }
        if (w->buttonFont) DeleteObject(w->buttonFont);
        delete w;
        SetWindowLongPtrW(hwnd, DWLP_USER, 0);
      }
      return TRUE;
  }
  return FALSE;
}

}  // namespace

void runGeraTextoContabilidade(HWND owner, const std::string& directory) {
  // A modal window of our own loop rather than DialogBox, which would show the window before its
  // tables are open (and before a fatal error at the opening has ended the program).
  // The engine takes UTF-8 paths, as the window does, and converts them at its own seam.
  Start start{directory};
  HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_GERA_TEXTO_CONTABILIDADE), owner,
                                   windowProc, reinterpret_cast<LPARAM>(&start));
  if (!window) return;
  EnableWindow(owner, FALSE);
  MSG msg;
  bool quit = false;
  while (!start.done) {
    if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      quit = true;
      break;
    }
    if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The owner takes the activation back before the window goes, as at the end of a dialog box.
  EnableWindow(owner, TRUE);
  SetActiveWindow(owner);
  DestroyWindow(window);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
}

void setReportOpener(ReportOpener opener) { reportOpener = opener ? opener : shellOpen; }

generator::Display* generationDisplay(HWND window) {
  Window* w = windowOf(window);
  return w ? &w->display : nullptr;
}

}  // namespace win32
