// The window Gera_Texto_Contabilidade: the log list (a ListView in owner-data mode, which asks for
// the visible entries only), "Geral", the two bars, the caption, "&Gerar", "&Fechar", "&Ajuda" and
// the code page choice. The run is on the core's worker thread; what it reports is coalesced by
// the core, and the core's GenerationController says what to draw and when (paced repaints).
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app_win32/application.h"
#include "app_win32/message_box.h"
#include "app_win32/resource.h"
#include "app_win32/views.h"
#include "app_win32/win32_text.h"
#include "desktop/codepage_choice.h"
#include "desktop/directory_rules.h"
#include "desktop/display_coalescer.h"
#include "desktop/generation_controller.h"
#include "desktop/generation_state.h"
#include "desktop/generation_worker.h"
#include "desktop/operator_answer.h"
#include "legacy/codepage.h"

namespace win32 {
namespace {

constexpr UINT_PTR kRepaintTimer = 1;
// At most 4 repaints a second during a run, not the 20 of the other views: under Wine each repaint
// of the list costs some 15 ms of drawing, the window's and the X server's, taken from the two cores
// the run has (bench/MEDICOES.md).
constexpr std::chrono::milliseconds kRepaintInterval{250};

struct Start {
  std::string directory;  // UTF-8, as the engine takes it
  bool done = false;
};
constexpr int kListColumnDialogUnits = 1020;  // the column's width; the list scrolls sideways

void showBar(HWND bar, const desktop::BarView& v) {
  SendMessageW(bar, PBM_SETRANGE32, 0, v.maximum);
  SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(v.value), 0);
}

// The window's controls as the core's controller drives them; the sequences are the controller's.
struct Window : desktop::GenerationView {
  HWND hwnd = nullptr;
  bool* done = nullptr;  // the modal loop's end
  desktop::OperatorQuestions questions{[this] { PostMessageW(hwnd, kQuestionMessage, 0, 0); }};
  desktop::QuestionReporter errors{questions, [] { application().endAfterFatal(); }};
  desktop::DisplayCoalescer display{[this] { PostMessageW(hwnd, kWakeMessage, 0, 0); }, questions};
  desktop::GenerationController controller{*this, display, kRepaintInterval};
  std::unique_ptr<desktop::GenerationWorker> worker;
  std::mutex reportMutex;  // guards what the worker hands over: the report and the suggestion
  std::optional<reconcile::ConferenciaResult> report;  // from the worker, for kReportedMessage
  // From the worker, for kDetectedMessage: the two lines beside the choice and their tooltip.
  std::string suggestion, otherPages, suggestionDetail;
  HWND codepageTip = nullptr;  // the tooltip of both lines
  HFONT buttonFont = nullptr;
  HIMAGELIST buttonImages[3]{};
  std::wstring tipText;  // the whole entry under the mouse

  HWND item(int id) const { return GetDlgItem(hwnd, id); }

  void showLines(const desktop::Changes& changes, std::size_t count) override;
  void selectLine(std::size_t row) override;
  void showCaption(const std::string& caption) override {
    SetDlgItemTextW(hwnd, IDC_ARQUIVO, widen(caption).c_str());
  }
  void showBar(generator::Bar bar, const desktop::BarView& view) override {
    win32::showBar(item(bar == generator::Bar::Overall ? IDC_PROGRESS1 : IDC_PROGRESS2), view);
  }
  void setInputEnabled(bool input, bool report) override;
  void giveFocus(desktop::Focus focus) override;
  void startRepaintTimer(std::chrono::milliseconds wait) override {
    SetTimer(hwnd, kRepaintTimer, static_cast<UINT>(wait.count()), nullptr);
  }
  void stopRepaintTimer() override { KillTimer(hwnd, kRepaintTimer); }
  void showWindow() override {
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
  }
  void endWindow() override { *done = true; }
  bool openReport(const std::string& htmlPath) override;
  void showReportBox(bool failure, std::string_view title, std::string_view text) override {
    if (failure) {
      showStop(hwnd, title, text);
    } else {
      showInformation(hwnd, title, text);
    }
  }
  std::optional<std::string> askReportPlace(std::string_view title) override {
    return chooseFolder(hwnd, title);
  }
};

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

void Window::setInputEnabled(bool input, bool reportOn) {
  const BOOL on = input ? TRUE : FALSE;
  for (int id : {IDC_GERAR, IDC_FECHAR, IDC_HELP_GERA, IDC_CODEPAGE_PROMPT}) EnableWindow(item(id), on);
  for (const auto& c : kCodepages) EnableWindow(item(c.control), on);
  EnableWindow(item(IDC_CONFERENCIA), reportOn ? TRUE : FALSE);
}

void Window::giveFocus(desktop::Focus focus) {
  switch (focus) {
    case desktop::Focus::Unchanged:
      break;
    case desktop::Focus::List:
      // Only when it moves: the dialog manager would otherwise redo the default button at every repaint.
      if (GetFocus() != item(IDC_LIST)) SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_LIST)), TRUE);
      break;
    case desktop::Focus::Fechar:
      // The default button too, so that Enter closes the window.
      SendMessageW(hwnd, DM_SETDEFID, IDC_FECHAR, 0);
      SendMessageW(hwnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(IDC_FECHAR)), TRUE);
      break;
  }
}

void Window::showLines(const desktop::Changes& changes, std::size_t count) {
  HWND list = item(IDC_LIST);
  if (changes.listReset) {
    ListView_SetItemCount(list, static_cast<int>(count));
    InvalidateRect(list, nullptr, TRUE);
  } else {
    ListView_SetItemCountEx(list, static_cast<int>(count), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
}

void Window::selectLine(std::size_t row) {
  HWND list = item(IDC_LIST);
  const int last = static_cast<int>(row);
  // Only the entry that had the focus (and the selection, in this single-selection list) loses
  // it: clearing every entry walks the whole log of an owner-data list at each repaint.
  const int previous = ListView_GetNextItem(list, -1, LVNI_FOCUSED);
  if (previous >= 0 && previous != last) ListView_SetItemState(list, previous, 0, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_SetItemState(list, last, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  ListView_EnsureVisible(list, last, FALSE);
}

// A message box the worker waits on: over the final state, modal to this window (or, before the
// window shows, to the dialog under it).
void answerQuestion(Window& w) {
  const std::optional<desktop::Question> question = w.questions.current();
  if (!question) return;
  w.controller.draw();
  HWND owner = w.controller.visible() ? w.hwnd : GetWindow(w.hwnd, GW_OWNER);
  showQuestion(owner, *question);
  w.questions.answer();
}

legacy::Codepage chosenCodepage(const Window& w) {
  for (const auto& c : kCodepages) {
    if (IsDlgButtonChecked(w.hwnd, c.control) == BST_CHECKED) return c.codepage;
  }
  return legacy::Codepage::None;
}

void reported(Window& w) {
  std::optional<reconcile::ConferenciaResult> result;
  {
    std::lock_guard lock(w.reportMutex);
    result.swap(w.report);
  }
  if (!result) return;
  w.controller.reported(*result);
}

bool Window::openReport(const std::string& htmlPath) { return reportOpener(hwnd, widen(htmlPath)); }

void listDisplayInfo(Window& w, NMLVDISPINFOW& info) {
  if (!(info.item.mask & LVIF_TEXT) || info.item.cchTextMax <= 0) return;
  const auto& log = w.controller.state().log();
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
  const auto& log = w.controller.state().log();
  const auto row = static_cast<std::size_t>(tip.iItem);
  if (row >= log.size() || tip.cchTextMax <= 0) return;
  w.tipText = widen(log[row]);
  lstrcpynW(tip.pszText, w.tipText.c_str(), tip.cchTextMax);
}

// The icon's own pixels, grey and faded: what a disabled button shows. A button given only an
// icon greys it itself, and some systems (Wine) then draw a grey square in its place.
HICON disabledIcon(HICON icon, int pixels) {
  ICONINFO info{};
  if (!GetIconInfo(icon, &info)) return nullptr;
  BITMAPINFO bmi{};
  bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
  bmi.bmiHeader.biWidth = pixels;
  bmi.bmiHeader.biHeight = -pixels;  // top-down
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(pixels) * pixels);
  HDC dc = GetDC(nullptr);
  const bool read = GetDIBits(dc, info.hbmColor, 0, pixels, argb.data(), &bmi, DIB_RGB_COLORS) == pixels;
  ReleaseDC(nullptr, dc);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  if (!read) return nullptr;
  for (std::uint32_t& p : argb) {
    const std::uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    // Luma, lightened towards white, at 60% of the opacity (premultiplied as the image list takes it).
    const std::uint32_t grey = (r * 77 + g * 151 + b * 28) >> 8;
    const std::uint32_t light = (grey + 2 * 0xB0) / 3;
    const std::uint32_t alpha = a * 6 / 10;
    const std::uint32_t c = a ? light * alpha / 255 : 0;
    p = (alpha << 24) | (c << 16) | (c << 8) | c;
  }
  void* bits = nullptr;
  HBITMAP color = CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!color) return nullptr;
  std::memcpy(bits, argb.data(), argb.size() * sizeof argb[0]);
  HBITMAP mask = CreateBitmap(pixels, pixels, 1, 1, nullptr);
  ICONINFO grey{TRUE, 0, 0, mask, color};
  HICON result = CreateIconIndirect(&grey);
  DeleteObject(color);
  DeleteObject(mask);
  return result;
}

// The images of a button in the order BUTTON_IMAGELIST takes them: normal, hot, pressed,
// disabled, default, stylus-hot; the disabled one is our own.
HIMAGELIST buttonImages(int iconId, int pixels) {
  constexpr int kDisabledState = 4;  // PBS_DISABLED of the themes' button states
  HIMAGELIST list = ImageList_Create(pixels, pixels, ILC_COLOR32 | ILC_MASK, 6, 0);
  HICON icon = loadIcon(iconId, pixels);
  HICON grey = disabledIcon(icon, pixels);
  for (int state = 1; state <= 6; ++state) ImageList_AddIcon(list, state == kDisabledState && grey ? grey : icon);
  if (grey) DestroyIcon(grey);
  DestroyIcon(icon);
  return list;
}

// The tooltip of the suggestion's two lines: the survey's whole reason, every table named, wrapped
// to the width of the suggestion (the mouse reaches the labels by their SS_NOTIFY).
constexpr int kCodepageLines[] = {IDC_CODEPAGE_SUGESTAO, IDC_CODEPAGE_TABELAS};

HWND codepageTooltip(HWND hwnd) {
  HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  if (!tip) return nullptr;
  RECT line{};
  GetClientRect(GetDlgItem(hwnd, IDC_CODEPAGE_SUGESTAO), &line);
  SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, line.right);
  // Long enough to read a reason of several lines.
  SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
  for (int id : kCodepageLines) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hwnd, id));
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return tip;
}

void setCodepageTip(HWND hwnd, HWND tip, const std::wstring& text) {
  if (!tip) return;
  for (int id : kCodepageLines) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = hwnd;
    tool.uId = reinterpret_cast<UINT_PTR>(GetDlgItem(hwnd, id));
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

void setUp(HWND hwnd, Window& w, Start& start) {
  const std::string& directory = start.directory;
  w.hwnd = hwnd;
  w.done = &start.done;
  setWindowIcons(hwnd);

  HWND list = item(hwnd, IDC_LIST);
  ListView_SetExtendedListViewStyle(list, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
  // One column under a header without text: the header's divider is the column's right border
  // line, and dragging it resizes the column.
  RECT column{0, 0, kListColumnDialogUnits, 0};
  MapDialogRect(hwnd, &column);
  LVCOLUMNW col{};
  col.mask = LVCF_WIDTH | LVCF_FMT;
  col.fmt = LVCFMT_LEFT;
  col.cx = column.right;
  ListView_InsertColumn(list, 0, &col);

  for (int id : {IDC_PROGRESS1, IDC_PROGRESS2}) showBar(item(hwnd, id), desktop::barView(desktop::BarModel{}));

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
    w.buttonImages[i] = buttonImages(buttons[i].icon, scaleForWindow(hwnd, 24));
    BUTTON_IMAGELIST images{w.buttonImages[i], {2, 0, 2, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
    SendDlgItemMessageW(hwnd, buttons[i].control, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }

  for (const auto& c : kCodepages) {
    CheckDlgButton(hwnd, c.control, c.codepage == legacy::Codepage::None ? BST_CHECKED : BST_UNCHECKED);
  }

  w.codepageTip = codepageTooltip(hwnd);

  w.setInputEnabled(false, false);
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
      w.otherPages = desktop::otherPagesText(guess);
      w.suggestionDetail = desktop::suggestionDetail(guess);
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
  w.worker = std::make_unique<desktop::GenerationWorker>(application().io(), directory, w.display, w.errors, std::move(callbacks));
  w.controller.setTasks(*w.worker);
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
    case kOpenedMessage:
      w->controller.opened(wParam != 0);
      return TRUE;
    case kWakeMessage:
      w->controller.wake();
      return TRUE;
    case WM_TIMER:
      if (wParam == kRepaintTimer) w->controller.draw();
      return TRUE;
    case kQuestionMessage:
      answerQuestion(*w);
      return TRUE;
    case kFinishedMessage:
      w->controller.finished({static_cast<generator::RunResult::Status>(wParam)});
      return TRUE;
    case kReportedMessage:
      reported(*w);
      return TRUE;
    case kDetectedMessage: {
      std::string text, otherPages, detail;
      {
        std::lock_guard lock(w->reportMutex);
        text = w->suggestion;
        otherPages = w->otherPages;
        detail = w->suggestionDetail;
      }
      SetDlgItemTextW(hwnd, IDC_CODEPAGE_SUGESTAO, widen(text).c_str());
      SetDlgItemTextW(hwnd, IDC_CODEPAGE_TABELAS, widen(otherPages).c_str());
      setCodepageTip(hwnd, w->codepageTip, widen(detail));
      return TRUE;
    }
    case kClosedMessage:
      w->controller.closed();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_GERAR:
          w->controller.gerar(chosenCodepage(*w));
          return TRUE;
        case IDC_FECHAR:
        case IDCANCEL:  // Escape and the close box
          w->controller.fechar();
          return TRUE;
        case IDC_HELP_GERA:
          showHelp(hwnd, desktop::HelpTopic::Generation);
          return TRUE;
        case IDC_CONFERENCIA:
          w->controller.conferir();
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
        for (HIMAGELIST images : w->buttonImages) {
          if (images) ImageList_Destroy(images);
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

bool runGeraTextoContabilidade(HWND dialog, const std::string& directory) {
  // A modal window of our own loop rather than DialogBox, which would show the window before its
  // tables are open (and before a fatal error at the opening has ended the program).
  // The engine takes UTF-8 paths, as the window does, and converts them at its own seam.
  Start start{directory};
  HWND window = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_GERA_TEXTO_CONTABILIDADE), dialog,
                                   windowProc, reinterpret_cast<LPARAM>(&start));
  if (!window) return false;
  EnableWindow(dialog, FALSE);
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
  // The dialog closes with this window, and it goes first: ending it enables the frame and hides
  // the dialog, so that when this window goes the activation falls to the frame. A window manager
  // hands the focus on asynchronously: offered to the dialog while both vanish together, it would
  // land nowhere and the frame would be left without the keyboard.
  EnableWindow(dialog, TRUE);
  EndDialog(dialog, IDOK);
  DestroyWindow(window);
  if (quit) PostQuitMessage(static_cast<int>(msg.wParam));
  return true;
}

void setReportOpener(ReportOpener opener) { reportOpener = opener ? opener : shellOpen; }

generator::Display* generationDisplay(HWND window) {
  Window* w = windowOf(window);
  return w ? &w->display : nullptr;
}

}  // namespace win32
