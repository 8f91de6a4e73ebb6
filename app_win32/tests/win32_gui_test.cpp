// The Windows front end driven as an operator drives it: the real windows of ctbgen-gui on a
// thread of their own, input given by window messages from the test's thread (menu keys, text in
// the entry, Enter, Alt+G, BM_CLICK), the message boxes answered here. What the windows show and
// the CTB.TXT they write are compared with the engine's own run on the same tree. A fatal table
// error is tried on the real ctbgen-gui.exe in a process of its own.
//
//   win32_gui_tests.exe [--screenshots DIR] [gtest options]   (from the project root, under Wine)

#include <windows.h>

#include <commctrl.h>
#include <objidl.h>  // gdiplus.h needs it without WIN32_LEAN_AND_MEAN
#include <gdiplus.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app_win32/application.h"
#include "app_win32/resource.h"
#include "app_win32/views.h"
#include "app_win32/win32_text.h"
#include "desktop/codepage_choice.h"
#include "desktop/directory_rules.h"
#include "desktop/generation_state.h"
#include "desktop/operator_answer.h"
#include "desktop/report_place.h"
#include "desktop/window_layout.h"
#include "legacy/codepage.h"
#include "generator/run.h"
#include "tests/support/fixtures.h"

namespace fs = std::filesystem;
using win32::narrow;
using win32::widen;

namespace {

std::wstring screenshotDir;  // --screenshots: where the pictures of the windows go

// ---- waiting and finding ----------------------------------------------------------------------

bool waitFor(const std::function<bool()>& condition, int milliseconds = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    Sleep(10);
  }
  return condition();
}

std::wstring textOf(HWND hwnd) {
  wchar_t buffer[4096] = {};
  SendMessageW(hwnd, WM_GETTEXT, std::size(buffer), reinterpret_cast<LPARAM>(buffer));
  return buffer;
}

// How wide a text is drawn in a control's font, in pixels, on one line as a static draws it.
int textWidth(HWND control, const std::wstring& text) {
  HDC dc = GetDC(control);
  HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  RECT r{0, 0, 0, 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, previous);
  ReleaseDC(control, dc);
  return r.right - r.left;
}

// The tooltip window a window owns, and the text it gives for one of the window's controls.
HWND codepageTooltip(HWND owner) {
  for (HWND w = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); w;
       w = FindWindowExW(nullptr, w, TOOLTIPS_CLASSW, nullptr)) {
    if (GetWindow(w, GW_OWNER) == owner) return w;
  }
  return nullptr;
}

std::wstring tooltipText(HWND tip, HWND owner, HWND control) {
  std::wstring buffer(8192, L'\0');
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = owner;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = buffer.data();
  SendMessageW(tip, TTM_GETTEXTW, buffer.size(), reinterpret_cast<LPARAM>(&tool));
  return buffer.c_str();
}

std::wstring className(HWND hwnd) {
  wchar_t buffer[256] = {};
  GetClassNameW(hwnd, buffer, static_cast<int>(std::size(buffer)));
  return buffer;
}

// A visible dialog-class window (dialogs and message boxes) of the process with this title.
HWND findDialog(const std::wstring& title) {
  struct Search {
    const std::wstring* title;
    HWND found;
  } search{&title, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == GetCurrentProcessId() && IsWindowVisible(hwnd) && className(hwnd) == L"#32770" &&
            textOf(hwnd) == *s->title) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND waitForDialog(const std::wstring& title) {
  HWND found = nullptr;
  waitFor([&] { return (found = findDialog(title)) != nullptr; });
  return found;
}

// The menu's popup (window class #32768) shown by this thread, if any.
HWND menuPopup(DWORD thread) {
  HWND found = nullptr;
  EnumThreadWindows(
      thread,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        if (IsWindowVisible(hwnd) && className(hwnd) == L"#32768") {
          *reinterpret_cast<HWND*>(lp) = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool hasDescendant(HWND parent, const wchar_t* windowClass) {
  struct Search {
    const wchar_t* windowClass;
    bool found;
  } search{windowClass, false};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (className(hwnd) == s->windowClass) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A visible descendant of `parent` shows exactly `text`.
bool showsText(HWND parent, const std::wstring& text) {
  struct Search {
    const std::wstring* text;
    bool found;
  } search{&text, false};
  EnumChildWindows(
      parent,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        if (IsWindowVisible(hwnd) && textOf(hwnd) == *s->text) s->found = true;
        return !s->found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Whether the screen shows a flat block on the button: a square of kBlock pixels of one colour that
// is not the button's face (its commonest colour). An icon, even greyed, has shapes and edges in
// it; a square drawn in its place is one colour.
bool showsFlatBlock(HWND button) {
  constexpr int kBlock = 10;
  RedrawWindow(button, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  RECT r;
  GetClientRect(button, &r);
  const int w = r.right, h = r.bottom;
  std::vector<COLORREF> pixels(static_cast<std::size_t>(w) * h);
  HDC dc = GetDC(button);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = GetPixel(dc, x, y);
  }
  ReleaseDC(button, dc);
  std::vector<COLORREF> sorted = pixels;
  std::sort(sorted.begin(), sorted.end());
  COLORREF face = 0;
  std::size_t best = 0;
  for (std::size_t i = 0; i < sorted.size();) {
    std::size_t j = i;
    while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
    if (j - i > best) best = j - i, face = sorted[i];
    i = j;
  }
  auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * w + x]; };
  for (int y = 0; y + kBlock <= h; ++y) {
    for (int x = 0; x + kBlock <= w; ++x) {
      const COLORREF c = at(x, y);
      bool flat = c != face;
      for (int dy = 0; flat && dy < kBlock; ++dy) {
        for (int dx = 0; flat && dx < kBlock; ++dx) flat = at(x + dx, y + dy) == c;
      }
      if (flat) return true;
    }
  }
  return false;
}

GUITHREADINFO guiInfo(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  GetGUIThreadInfo(thread, &info);
  return info;
}

// ---- input as the keyboard gives it ----------------------------------------------------------

void postKey(HWND to, UINT key, bool alt = false) {
  const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
  const LPARAM context = alt ? (LPARAM{1} << 29) : 0;
  PostMessageW(to, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, 1 | scan | context);
  PostMessageW(to, alt ? WM_SYSKEYUP : WM_KEYUP, key, 1 | scan | context | (LPARAM{3} << 30));
}

// ---- the help page ---------------------------------------------------------------------------

// What "&Ajuda" asked the browser to open; the opener runs on the windows' thread.
std::mutex helpMutex;
std::vector<std::wstring> helpUrls;

bool recordHelp(HWND, const std::wstring& url) {
  std::lock_guard lock(helpMutex);
  helpUrls.push_back(url);
  return true;
}

std::size_t helpCount() {
  std::lock_guard lock(helpMutex);
  return helpUrls.size();
}

// The last URL opened is file:///PATH#ANCHOR, and PATH (percent-decoded) is the page beside the program.
void expectHelpOpenedAt(std::string_view anchor) {
  std::wstring url;
  {
    std::lock_guard lock(helpMutex);
    ASSERT_FALSE(helpUrls.empty()) << "no help opened";
    url = helpUrls.back();
  }
  ASSERT_EQ(url.rfind(L"file:///", 0), 0u) << narrow(url);
  const std::size_t hash = url.find(L'#');
  ASSERT_NE(hash, std::wstring::npos) << narrow(url);
  EXPECT_EQ(url.substr(hash + 1), widen(anchor));
  const std::string encoded = narrow(url.substr(8, hash - 8));
  std::string path;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '%' && i + 2 < encoded.size()) {
      path += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      path += encoded[i];
    }
  }
  const fs::path file(widen(path));
  EXPECT_EQ(file.filename(), L"ajuda.html");
  EXPECT_TRUE(fs::exists(file)) << path;
}

// ---- pictures ---------------------------------------------------------------------------------

// The window as the screen shows it, as a PNG in the screenshot folder (when one was given).
void screenshot(HWND hwnd, const wchar_t* name, HWND also = nullptr) {
  if (screenshotDir.empty()) return;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
  Sleep(300);
  RECT r;
  GetWindowRect(hwnd, &r);
  if (also) {
    RECT extra;
    GetWindowRect(also, &extra);
    UnionRect(&r, &r, &extra);
  }
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  Gdiplus::GdiplusStartupInput input;
  ULONG_PTR token = 0;
  Gdiplus::GdiplusStartup(&token, &input, nullptr);
  {
    Gdiplus::Bitmap picture(bitmap, nullptr);
    // The PNG encoder of GDI+.
    const CLSID png = {0x557cf406, 0x1a04, 0x11d3, {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};
    picture.Save((screenshotDir + L"\\" + name).c_str(), &png, nullptr);
  }
  Gdiplus::GdiplusShutdown(token);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

// ---- the application on its own thread -------------------------------------------------------

class RunningApplication {
 public:
  RunningApplication(desktop::DragSetting& drag, const fs::path& settings) : app_(legacy::systemFileIo(), drag, narrow(settings.wstring())) {
    thread_ = std::thread([this] {
      threadId_ = GetCurrentThreadId();
      code_ = app_.run();
    });
    waitFor([&] { return app_.frame() != nullptr && IsWindowVisible(app_.frame()); });
    frame_ = app_.frame();
  }
  ~RunningApplication() {
    if (!thread_.joinable()) return;
    if (IsWindow(frame_)) PostMessageW(frame_, WM_CLOSE, 0, 0);
    // After a failed assertion a dialog may still be open and the frame refuse to close: the
    // test process cannot go on then.
    if (!waitFor([&] { return app_.frame() == nullptr; }, 10000)) {
      std::fprintf(stderr, "the application did not end after the test; stopping\n");
      std::fflush(nullptr);
      ExitProcess(1);
    }
    thread_.join();
  }
  HWND frame() const { return frame_; }
  DWORD threadId() const { return threadId_; }
  HWND focus() const { return guiInfo(threadId_).hwndFocus; }
  // Waits for the end of the message loop; the exit code, or -1 if it did not end.
  int join() {
    if (!waitFor([&] { return app_.frame() == nullptr; })) return -1;
    thread_.join();
    return code_;
  }
  const win32::Application& app() const { return app_; }

 private:
  win32::Application app_;
  std::thread thread_;
  HWND frame_ = nullptr;
  DWORD threadId_ = 0;
  int code_ = -1;
};

// The menu command, `tree` typed into the directory dialog it opens and "&Selecionar" clicked:
// the dialog, or null when none opened.
HWND selectDirectory(RunningApplication& app, const fs::path& tree) {
  PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
  HWND dialog = waitForDialog(L"Selecionar Diretório");
  if (!dialog) return nullptr;
  const std::wstring dir = tree.wstring() + L"\\";
  SendMessageW(GetDlgItem(dialog, IDC_DIRETORIO), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dir.c_str()));
  PostMessageW(GetDlgItem(dialog, IDC_SELECIONA), BM_CLICK, 0, 0);
  return dialog;
}

// The operator's way out: "&Fechar" on the generation window, which takes the directory dialog
// with it, then the frame closed; the program ends with 0.
void closeByFechar(RunningApplication& app, HWND window, HWND dialog) {
  PostMessageW(GetDlgItem(window, IDC_FECHAR), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
  PostMessageW(app.frame(), WM_CLOSE, 0, 0);
  EXPECT_EQ(app.join(), 0);
}

// The engine's own run on a copy of the tree: what the window must show and write.
struct Reference {
  fixtures::RecordingDisplay display;
  fixtures::RecordingErrors errors;
  generator::RunResult result;
  std::string ctb;
};

Reference referenceRun(const fs::path& tree, legacy::Codepage codepage = legacy::Codepage::None) {
  Reference ref;
  generator::RunOptions options;
  options.codepage = codepage;
  generator::GenerationSession real(tree.string() + "\\", ref.display, ref.errors, options);
  if (real.open()) ref.result = real.run();
  real.close();
  const fs::path out = tree / "CTB.TXT";
  if (fs::exists(out)) ref.ctb = fixtures::readFile(out);
  return ref;
}

void copyTree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

fs::path sampleTree() { return fs::current_path() / "samples" / "legacy"; }

std::wstring listItemText(HWND list, int row) {
  wchar_t buffer[512] = {};
  LVITEMW item{};
  item.iSubItem = 0;
  item.pszText = buffer;
  item.cchTextMax = static_cast<int>(std::size(buffer));
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return buffer;
}

void expectBar(HWND bar, const fixtures::RecordingDisplay::BarState& state, const char* which) {
  const desktop::BarView v = desktop::barView({state.maximum, state.position});
  PBRANGE range{};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iHigh, v.maximum) << which;
  EXPECT_EQ(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)), v.value) << which;
}

std::wstring boxText(HWND box) { return textOf(GetDlgItem(box, 0xFFFF)); }

// The icon a message box shows (its icon control is 20 on Windows, 0x440 under Wine).
HICON boxIcon(HWND box) {
  HWND control = GetDlgItem(box, 20);
  if (!control) control = GetDlgItem(box, 0x440);
  return control ? reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0)) : nullptr;
}

fs::path settingsIn(const fixtures::TempDir& tmp) { return tmp.path() / "config" / "gexlot.INI"; }

// The folder chooser with this title, once it takes commands: Wine's shows before its folder view
// is ready and drops a command given before.
HWND waitForChooser(const std::wstring& title) {
  HWND chooser = waitForDialog(title);
  if (!chooser || !waitFor([&] { return hasDescendant(chooser, L"SysListView32"); })) return nullptr;
  Sleep(2000);
  return chooser;
}

// In the folder chooser, the folder typed into its name entry and "OK".
void pickFolder(HWND chooser, const fs::path& folder) {
  HWND name = FindWindowExW(chooser, nullptr, L"Edit", nullptr);
  SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(folder.wstring().c_str()));
  PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDOK)));
}

// ---- the tests --------------------------------------------------------------------------------

// The whole road by keyboard: Alt+C and Enter open the dialog, Enter confirms the directory,
// Alt+P and an arrow choose CP 850, Alt+G starts the run, Enter dismisses the notice and then closes the window, Alt+C S ends.
TEST(Win32Gui, KeyboardRunWritesWhatTheEngineWrites) {
  fixtures::TempDir tmp;
  const fs::path tree = tmp.path() / "ctb";
  copyTree(sampleTree(), tree);
  copyTree(sampleTree(), tmp.path() / "reference");
  const Reference ref = referenceRun(tmp.path() / "reference", legacy::Codepage::Cp850);
  ASSERT_EQ(ref.result.status, generator::RunResult::Status::Success);
  ASSERT_FALSE(ref.ctb.empty());

  desktop::StandInDragSetting drag(true);
  RunningApplication app(drag, settingsIn(tmp));
  ASSERT_TRUE(app.frame());
  EXPECT_EQ(textOf(app.frame()), L"Gerador de aquivo texto para integração");
  EXPECT_EQ(drag.changes(), std::vector<bool>{false});  // off while the frame is open

  // The toolbar: the exit button ?SAIR:2 with its icon, then the line ?LINE1.
  HWND toolbar = GetDlgItem(app.frame(), IDC_TOOLBAR);
  ASSERT_TRUE(toolbar);
  EXPECT_EQ(SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0), 2);
  TBBUTTON exitButton{};
  SendMessageW(toolbar, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&exitButton));
  EXPECT_EQ(exitButton.idCommand, IDM_SAIR);
  EXPECT_EQ(ImageList_GetImageCount(reinterpret_cast<HIMAGELIST>(SendMessageW(toolbar, TB_GETIMAGELIST, 0, 0))), 1);
  RECT toolbarRect{};
  GetWindowRect(toolbar, &toolbarRect);
  EXPECT_GT(toolbarRect.bottom - toolbarRect.top, 10);
  SetWindowPos(app.frame(), nullptr, 0, 0, 640, 400, SWP_NOMOVE | SWP_NOZORDER);
  screenshot(app.frame(), L"windows-frame.png");

  postKey(app.frame(), 'C', true);
  HWND popup = nullptr;
  ASSERT_TRUE(waitFor([&] { return (popup = menuPopup(app.threadId())) != nullptr; }));
  screenshot(app.frame(), L"windows-menu.png", popup);
  postKey(app.frame(), VK_RETURN);
  HWND dialog = waitForDialog(L"Selecionar Diretório");
  ASSERT_TRUE(dialog);
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  EXPECT_EQ(textOf(entry), widen(desktop::kDefaultDirectory));
  ASSERT_TRUE(waitFor([&] { return app.focus() == entry; }));
  screenshot(dialog, L"windows-dialog.png");
  // No second dialog while this one is open.
  EXPECT_TRUE(GetMenuState(GetMenu(app.frame()), IDM_GERAR_ARQUIVO_MAGNETICO, MF_BYCOMMAND) & MF_GRAYED);
  EXPECT_FALSE(IsWindowEnabled(app.frame()));

  // The directory as typed, without its trailing separator: the dialog adds it.
  SendMessageW(entry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tree.wstring().c_str()));
  postKey(entry, VK_RETURN);
  HWND window = waitForDialog(L"Contabilidade DOS");
  ASSERT_TRUE(window);
  EXPECT_EQ(textOf(entry), tree.wstring() + L"\\");
  HWND list = GetDlgItem(window, IDC_LIST);
  ASSERT_TRUE(waitFor([&] { return app.focus() == list; }));
  EXPECT_EQ(ListView_GetItemCount(list), 0);
  EXPECT_FALSE(fs::exists(tree / "CTB.TXT"));

  // Alt+A opens the help at this window's section.
  win32::setHelpOpener(recordHelp);
  const std::size_t helpBefore = helpCount();
  postKey(list, 'A', true);
  ASSERT_TRUE(waitFor([&] { return helpCount() == helpBefore + 1; }));
  win32::setHelpOpener(nullptr);
  expectHelpOpenedAt(desktop::helpAnchor(desktop::HelpTopic::Generation));

  // Alt+P goes to the code page choice, the right arrow picks CP 850.
  postKey(list, 'P', true);
  HWND nenhuma = GetDlgItem(window, IDC_CODEPAGE_NENHUMA);
  ASSERT_TRUE(waitFor([&] { return app.focus() == nenhuma; }));
  postKey(nenhuma, VK_RIGHT);
  ASSERT_TRUE(waitFor([&] { return IsDlgButtonChecked(window, IDC_CODEPAGE_850) == BST_CHECKED; }));
  postKey(app.focus(), 'G', true);
  HWND notice = waitForDialog(L"Conclusão");
  ASSERT_TRUE(notice);
  EXPECT_EQ(GetWindow(notice, GW_OWNER), window);
  // The disabled buttons show their icons greyed, not as grey squares.
  for (int id : {IDC_GERAR, IDC_FECHAR, IDC_HELP_GERA}) {
    EXPECT_FALSE(showsFlatBlock(GetDlgItem(window, id))) << "button " << id << ": a grey square for its icon";
  }
  const desktop::Question completion = desktop::completionQuestion(ref.result.warnings, ref.result.losses);
  EXPECT_EQ(boxText(notice), widen(completion.text + (completion.detail.empty() ? "" : "\n\n" + completion.detail)));
  EXPECT_EQ(boxIcon(notice), LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDI_CHECKMARK))) << "not the tick";

  // Under the notice: the run's final state, exactly.
  ASSERT_EQ(ListView_GetItemCount(list), static_cast<int>(ref.display.log.size()));
  // The reference run's lines, with its tree's path where a line names a file (the sample's
  // journal of 2011, which is not read) as this run names it.
  const std::string referencePath = (tmp.path() / "reference").string();
  for (std::size_t i = 0; i < ref.display.log.size(); ++i) {
    std::string line = ref.display.log[i];
    if (const std::size_t at = line.find(referencePath); at != std::string::npos)
      line.replace(at, referencePath.size(), tree.string());
    ASSERT_EQ(listItemText(list, static_cast<int>(i)), widen(legacy::cutUtf8(line, desktop::kListColumnChars)))
        << "entry " << i;
  }
  const int last = static_cast<int>(ref.display.log.size()) - 1;
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), last);
  expectBar(GetDlgItem(window, IDC_PROGRESS1), ref.display.overall, "overall");
  expectBar(GetDlgItem(window, IDC_PROGRESS2), ref.display.table, "table");
  EXPECT_EQ(textOf(GetDlgItem(window, IDC_ARQUIVO)), widen(ref.display.caption));

  // Input while the run lasts (it lasts until the notice is dismissed) is not acted upon.
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_GERAR)));
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_FECHAR)));
  PostMessageW(window, WM_COMMAND, IDC_FECHAR, 0);
  PostMessageW(window, WM_CLOSE, 0, 0);

  postKey(guiInfo(app.threadId()).hwndFocus, VK_RETURN);
  HWND fechar = GetDlgItem(window, IDC_FECHAR);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(notice) && IsWindowEnabled(fechar) && app.focus() == fechar; }));
  EXPECT_TRUE(IsWindow(window));
  // "&Fechar" has the focus and is the default button, so Enter closes.
  EXPECT_EQ(LOWORD(SendMessageW(window, DM_GETDEFID, 0, 0)), IDC_FECHAR);
  EXPECT_EQ(GetWindowLongW(fechar, GWL_STYLE) & BS_TYPEMASK, BS_DEFPUSHBUTTON);
  ASSERT_TRUE(fs::exists(tree / "CTB.TXT"));
  EXPECT_TRUE(fixtures::readFile(tree / "CTB.TXT") == ref.ctb) << "CTB.TXT differs from the engine's";
  screenshot(window, L"windows-window.png");

  postKey(fechar, VK_RETURN);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(window) && !IsWindow(dialog); }));
  // The frame has the keyboard back: Alt+C works at once.
  ASSERT_TRUE(waitFor([&] { return guiInfo(app.threadId()).hwndActive == app.frame() && app.focus() == app.frame(); }));
  EXPECT_TRUE(IsWindowEnabled(app.frame()));

  postKey(app.frame(), 'C', true);
  ASSERT_TRUE(waitFor([&] { return menuPopup(app.threadId()) != nullptr; }));
  postKey(app.frame(), 'S');
  EXPECT_EQ(app.join(), 0);
  EXPECT_EQ(drag.changes(), (std::vector<bool>{false, true}));
  ASSERT_TRUE(fs::exists(settingsIn(tmp)));
  const std::string ini = fixtures::readFile(settingsIn(tmp));
  EXPECT_NE(ini.find("[__Dont_Touch_Me__]"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Sectors=0"), std::string::npos) << ini;
}

// By the mouse's messages: a directory that does not exist, the default at every opening,
// "&Ajuda" (the help at the dialog's section), "&Cancela" and the folder chooser; a drag setting found off is never touched.
TEST(Win32Gui, MissingDirectoryAndCancel) {
  fixtures::TempDir tmp;
  desktop::StandInDragSetting drag(false);
  RunningApplication app(drag, settingsIn(tmp));
  for (int opening = 0; opening < 2; ++opening) {
    PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
    HWND dialog = waitForDialog(L"Selecionar Diretório");
    ASSERT_TRUE(dialog);
    HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
    EXPECT_EQ(textOf(entry), widen(desktop::kDefaultDirectory)) << "opening " << opening;
    // The menu command again while the dialog is open opens nothing more.
    PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);

    const std::wstring missing = (tmp.path() / "nao-existe").wstring() + L"\\";
    SendMessageW(entry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(missing.c_str()));
    // "&Ajuda" opens the help at the dialog's section and changes nothing here.
    win32::setHelpOpener(recordHelp);
    const std::size_t helpBefore = helpCount();
    PostMessageW(GetDlgItem(dialog, IDC_AJUDA), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return helpCount() == helpBefore + 1; }));
    win32::setHelpOpener(nullptr);
    expectHelpOpenedAt(desktop::helpAnchor(desktop::HelpTopic::Directory));
    EXPECT_EQ(textOf(entry), missing);
    PostMessageW(GetDlgItem(dialog, IDC_SELECIONA), BM_CLICK, 0, 0);
    HWND box = waitForDialog(L"Atenção!!!");
    ASSERT_TRUE(box);
    EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
    EXPECT_EQ(boxText(box), widen(desktop::kNotFoundText));
    EXPECT_EQ(boxIcon(box), LoadIconW(nullptr, MAKEINTRESOURCEW(32513))) << "not the stop icon";  // IDI_HAND
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box) && app.focus() == entry; }));
    EXPECT_EQ(textOf(entry), missing);
    EXPECT_EQ(findDialog(L"Contabilidade DOS"), nullptr);

    PostMessageW(GetDlgItem(dialog, IDC_CANCELA), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
    ASSERT_TRUE(waitFor([&] { return app.focus() == app.frame(); }));
    Sleep(100);
    EXPECT_EQ(findDialog(L"Selecionar Diretório"), nullptr) << "a second dialog was opened";
  }
  // The folder chooser opens with its title, modal to the dialog; a cancel leaves the entry as typed
  // and gives it the focus back.
  {
    const std::wstring typed = (tmp.path() / "digitado").wstring();
    PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
    HWND dialog = waitForDialog(L"Selecionar Diretório");
    ASSERT_TRUE(dialog);
    HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
    SendMessageW(entry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
    PostMessageW(GetDlgItem(dialog, IDC_PESQUISA_DIRETORIO), BM_CLICK, 0, 0);
    HWND chooser = waitForChooser(widen(desktop::kChooserTitle));
    ASSERT_TRUE(chooser) << "no folder chooser";
    EXPECT_EQ(GetWindow(chooser, GW_OWNER), dialog);
    // The filter "Todos os Arquivos" is on show: in the file type box or, where the platform has
    // none for folders, as the name box's label.
    EXPECT_TRUE(showsText(chooser, widen(desktop::kChooserFilter))) << "no \"Todos os Arquivos\" in the chooser";
    SendMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDCANCEL)));
    ASSERT_TRUE(waitFor([&] { return !IsWindow(chooser) && app.focus() == entry; }, 10000));
    EXPECT_EQ(textOf(entry), typed);
    PostMessageW(GetDlgItem(dialog, IDC_CANCELA), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));
  }

  // No minimise or maximise on the dialog.
  PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
  HWND dialog = waitForDialog(L"Selecionar Diretório");
  ASSERT_TRUE(dialog);
  EXPECT_EQ(GetWindowLongW(dialog, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(dialog); }));

  PostMessageW(app.frame(), WM_COMMAND, IDM_SAIR, 0);
  EXPECT_EQ(app.join(), 0);
  EXPECT_TRUE(drag.changes().empty());
}

// A folder chooser that keeps what it is told, and refuses file types in folder mode as Windows'
// does when `refusesTypesForFolders`.
class RecordingChooser : public IFileDialog {
 public:
  explicit RecordingChooser(bool refusesTypesForFolders) : refuses_(refusesTypesForFolders) {}
  FILEOPENDIALOGOPTIONS options = 0;
  std::wstring title, typeName, nameLabel;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE Show(HWND) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFileTypes(UINT n, const COMDLG_FILTERSPEC* types) override {
    if (refuses_ && (options & FOS_PICKFOLDERS)) return E_UNEXPECTED;
    if (n > 0) typeName = types[0].pszName;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetFileTypeIndex(UINT) override { return typeName.empty() ? E_UNEXPECTED : S_OK; }
  HRESULT STDMETHODCALLTYPE GetFileTypeIndex(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Advise(IFileDialogEvents*, DWORD*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetOptions(FILEOPENDIALOGOPTIONS o) override {
    options = o;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetOptions(FILEOPENDIALOGOPTIONS* o) override {
    *o = options;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetDefaultFolder(IShellItem*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFolder(IShellItem*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFolder(IShellItem**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentSelection(IShellItem**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFileName(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFileName(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetTitle(LPCWSTR t) override {
    title = t;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetOkButtonLabel(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFileNameLabel(LPCWSTR label) override {
    nameLabel = label;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetResult(IShellItem**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AddPlace(IShellItem*, FDAP) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetDefaultExtension(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Close(HRESULT) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetClientGuid(REFGUID) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ClearClientData() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetFilter(IShellItemFilter*) override { return E_NOTIMPL; }

 private:
  bool refuses_;
};

// The chooser in folder mode, keeping the current directory, with its title and the filter's words
// on show: as its file type where the mode allows one, else as the name box's label.
TEST(Win32Gui, FolderChooserShowsTheFilterWhereverThePlatformCan) {
  const std::wstring filter = widen(desktop::kChooserFilter);
  const struct {
    bool refusesTypes;
    std::wstring typeName, nameLabel;
  } cases[] = {{false, filter, L""}, {true, L"", filter}};
  for (const auto& c : cases) {
    RecordingChooser chooser(c.refusesTypes);
    ASSERT_TRUE(win32::prepareChooser(chooser));
    EXPECT_EQ(chooser.options & (FOS_PICKFOLDERS | FOS_NOCHANGEDIR), FOS_PICKFOLDERS | FOS_NOCHANGEDIR);
    EXPECT_EQ(chooser.title, widen(desktop::kChooserTitle));
    EXPECT_EQ(chooser.typeName, c.typeName) << "refuses types: " << c.refusesTypes;
    EXPECT_EQ(chooser.nameLabel, c.nameLabel) << "refuses types: " << c.refusesTypes;
  }
}

// The window's layout in dialog units; a log of 100,000 entries, which the owner-data list holds
// all, the newest selected; a run then starts from an empty list, with the code page chosen; then
// "Conferência".
TEST(Win32Gui, WindowLayoutAndLongLog) {
  fixtures::TempDir tmp;
  const fs::path tree = tmp.path() / "ctb";
  copyTree(sampleTree(), tree);
  copyTree(sampleTree(), tmp.path() / "reference");
  const Reference ref = referenceRun(tmp.path() / "reference", legacy::Codepage::Cp850);
  desktop::StandInDragSetting drag(true);
  RunningApplication app(drag, settingsIn(tmp));
  HWND dialog = selectDirectory(app, tree);
  ASSERT_TRUE(dialog);
  HWND window = waitForDialog(L"Contabilidade DOS");
  ASSERT_TRUE(window);
  EXPECT_EQ(GetWindowLongW(window, GWL_STYLE) & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX), 0);

  // Each control where the window's table puts it (x, y, width, height in dialog units), the
  // table the Qt view places its widgets by.
  const struct {
    std::string_view name;
    int id;
  } ids[] = {{"LIST", IDC_LIST},
             {"PROMPT1", IDC_PROMPT1},
             {"PROGRESS1", IDC_PROGRESS1},
             {"LOC:ARQUIVO", IDC_ARQUIVO},
             {"PROGRESS2", IDC_PROGRESS2},
             {"FECHAR", IDC_FECHAR},
             {"HELP", IDC_HELP_GERA},
             {"GERAR", IDC_GERAR},
             {"CODEPAGE:PROMPT", IDC_CODEPAGE_PROMPT},
             {"CODEPAGE_NENHUMA", IDC_CODEPAGE_NENHUMA},
             {"CODEPAGE_850", IDC_CODEPAGE_850},
             {"CODEPAGE_860", IDC_CODEPAGE_860},
             {"CODEPAGE_437", IDC_CODEPAGE_437},
             {"CONFERENCIA", IDC_CONFERENCIA},
             {"CODEPAGE:SUGESTAO", IDC_CODEPAGE_SUGESTAO},
             {"CODEPAGE:TABELAS", IDC_CODEPAGE_TABELAS}};
  ASSERT_EQ(std::size(ids), std::size(desktop::kGenerationControls));
  for (std::size_t i = 0; i < std::size(ids); ++i) {
    const desktop::PlacedControl& c = desktop::kGenerationControls[i];
    ASSERT_EQ(ids[i].name, c.name);
    // As the dialog manager places a control: position and size converted each on its own.
    RECT position{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
    MapDialogRect(window, &position);
    RECT expected{position.left, position.top, position.left + position.right, position.top + position.bottom};
    RECT actual;
    GetWindowRect(GetDlgItem(window, ids[i].id), &actual);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&actual), 2);
    EXPECT_TRUE(EqualRect(&expected, &actual)) << "control " << c.name;
  }
  RECT client{0, 0, desktop::kGenerationWindowSize.width, desktop::kGenerationWindowSize.height};
  MapDialogRect(window, &client);
  RECT actual;
  GetClientRect(window, &actual);
  EXPECT_EQ(actual.right, client.right);
  EXPECT_EQ(actual.bottom, client.bottom);
  // Tab order: the list, then the buttons as the table gives them.
  HWND list = GetDlgItem(window, IDC_LIST);
  std::vector<int> order;
  for (HWND c = list, first = list; c && order.size() < 6;) {
    order.push_back(GetDlgCtrlID(c));
    c = GetNextDlgTabItem(window, c, FALSE);
    if (c == first) break;
  }
  EXPECT_EQ(order, (std::vector<int>{IDC_LIST, IDC_FECHAR, IDC_HELP_GERA, IDC_GERAR, IDC_CODEPAGE_NENHUMA}));
  // The buttons' font: Arial 10 bold.
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, IDC_GERAR), WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(std::wstring(font.lfFaceName), L"Arial");
  EXPECT_EQ(font.lfWeight, FW_BOLD);

  // The list's one column, 1020 dialog units wide, under a header: its divider is the column's
  // right border line, and dragging it resizes the column.
  HWND header = ListView_GetHeader(list);
  ASSERT_TRUE(header && IsWindowVisible(header));
  EXPECT_EQ(Header_GetItemCount(header), 1);
  RECT columnWidth{0, 0, 1020, 0};
  MapDialogRect(window, &columnWidth);
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), columnWidth.right);
  // The divider at the column's right end, in view once the list is scrolled to its end.
  ListView_Scroll(list, columnWidth.right, 0);
  RECT divider{};
  Header_GetItemRect(header, 0, &divider);
  const int middle = (divider.top + divider.bottom) / 2;
  SendMessageW(header, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(divider.right - 1, middle));
  SendMessageW(header, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(divider.right - 101, middle));
  SendMessageW(header, WM_LBUTTONUP, 0, MAKELPARAM(divider.right - 101, middle));
  EXPECT_EQ(ListView_GetColumnWidth(list, 0), columnWidth.right - 100) << "the column was not resized";

  generator::Display* display = win32::generationDisplay(window);
  ASSERT_TRUE(display);
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i) display->addLogLine("Linha " + std::to_string(i) + std::string(280, '.') + "fim");
  ASSERT_TRUE(waitFor([&] { return ListView_GetItemCount(list) == kLines; }));
  EXPECT_EQ(ListView_GetNextItem(list, -1, LVNI_SELECTED), kLines - 1);
  EXPECT_EQ(listItemText(list, kLines - 1),
            widen(legacy::cutUtf8("Linha 99999" + std::string(280, '.'), desktop::kListColumnChars)));
  EXPECT_GE(ListView_GetTopIndex(list) + ListView_GetCountPerPage(list), kLines - 1);

  // A real run empties the list first.
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_CODEPAGE_NENHUMA), BST_CHECKED);
  SendMessageW(GetDlgItem(window, IDC_CODEPAGE_850), BM_CLICK, 0, 0);
  PostMessageW(GetDlgItem(window, IDC_GERAR), BM_CLICK, 0, 0);
  HWND notice = waitForDialog(L"Conclusão");
  ASSERT_TRUE(notice);
  EXPECT_EQ(ListView_GetItemCount(list), static_cast<int>(ref.display.log.size()));
  EXPECT_TRUE(fixtures::readFile(tree / "CTB.TXT") == ref.ctb) << "CTB.TXT differs from the engine's with CP 850";
  HWND conferencia = GetDlgItem(window, IDC_CONFERENCIA);
  EXPECT_FALSE(IsWindowEnabled(conferencia));  // not before a run has ended
  PostMessageW(GetDlgItem(notice, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(window, IDC_FECHAR)); }));

  // "Conferência" writes the report beside CTB.TXT and opens it (here: records the path).
  static std::wstring opened;
  win32::setReportOpener([](HWND, const std::wstring& path) {
    opened = path;
    return true;
  });
  // The window enables its controls one after the other: wait for the last.
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(conferencia) != FALSE; }));
  PostMessageW(conferencia, BM_CLICK, 0, 0);
  ASSERT_TRUE(waitFor([&] { return !opened.empty() && IsWindowEnabled(GetDlgItem(window, IDC_GERAR)); }));
  win32::setReportOpener(nullptr);
  EXPECT_EQ(fs::path(opened), tree / "CONFERENCIA.html");
  EXPECT_TRUE(fs::exists(tree / "CONFERENCIA.html"));
  EXPECT_EQ(findDialog(L"Conferência"), nullptr);

  closeByFechar(app, window, dialog);
}

// A table that may only be read: "Acesso Negado" comes while the window opens, over the dialog.
// Once it is answered the window shows, and the dialog under it stays disabled with the frame:
// what a click on its "&Selecionar" or "&Cancela" sends opens no second window and closes nothing.
TEST(Win32Gui, ABoxAtTheOpeningKeepsTheDialogUnderTheWindow) {
  fixtures::TempDir tmp;
  desktop::StandInDragSetting drag(false);
  RunningApplication app(drag, settingsIn(tmp));
  copyTree(sampleTree(), tmp.path() / "ctb");
  const fs::path readOnly = tmp.path() / "ctb" / "HISTOR.DBF";
  ASSERT_TRUE(SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  HWND dialog = selectDirectory(app, tmp.path() / "ctb");
  ASSERT_TRUE(dialog);
  HWND box = waitForDialog(L"Acesso Negado");
  ASSERT_TRUE(box);
  EXPECT_EQ(GetWindow(box, GW_OWNER), dialog);
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  HWND window = waitForDialog(L"Contabilidade DOS");
  ASSERT_TRUE(window);
  EXPECT_FALSE(IsWindowEnabled(dialog)) << "the box enabled the dialog under the window";
  EXPECT_FALSE(IsWindowEnabled(app.frame()));
  for (int button : {IDC_SELECIONA, IDC_CANCELA}) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
  }
  Sleep(1000);
  EXPECT_EQ(findDialog(L"Acesso Negado"), nullptr) << "a second window is opening";
  EXPECT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "the dialog closed under the window";
  EXPECT_EQ(findDialog(L"Contabilidade DOS"), window);
  if (HWND second = findDialog(L"Acesso Negado")) PostMessageW(GetDlgItem(second, IDOK), BM_CLICK, 0, 0);
  closeByFechar(app, window, dialog);
  SetFileAttributesW(readOnly.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A CONFERENCIA.csv of the user's beside CTB.TXT is never replaced: "Co&nferência" asks where to
// write the reports, and they go to the folder chosen. The root chosen again is refused once more
// and not asked a third time; the chooser cancelled is refused too: each time the box names the
// user's file.
TEST(Win32Gui, ConferenciaAsksWhereWhenAFileOfTheUsersIsInTheWay) {
  fixtures::TempDir tmp;
  const fs::path tree = tmp.path() / "ctb";
  const fs::path elsewhere = tmp.path() / "relatorios";
  copyTree(sampleTree(), tree);
  fs::create_directories(elsewhere);
  const std::string users = "Minha planilha;1\r\n";
  fixtures::writeFile(tree / "CONFERENCIA.csv", users);

  desktop::StandInDragSetting drag(true);
  RunningApplication app(drag, settingsIn(tmp));
  PostMessageW(app.frame(), WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
  HWND dialog = waitForDialog(L"Selecionar Diretório");
  ASSERT_TRUE(dialog);
  HWND entry = GetDlgItem(dialog, IDC_DIRETORIO);
  SendMessageW(entry, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(tree.wstring().c_str()));
  postKey(entry, VK_RETURN);
  HWND window = waitForDialog(L"Contabilidade DOS");
  ASSERT_TRUE(window);
  HWND list = GetDlgItem(window, IDC_LIST);
  ASSERT_TRUE(waitFor([&] { return app.focus() == list; }));
  postKey(list, 'G', true);
  HWND notice = waitForDialog(L"Conclusão");
  ASSERT_TRUE(notice);
  postKey(guiInfo(app.threadId()).hwndFocus, VK_RETURN);
  HWND conferencia = GetDlgItem(window, IDC_CONFERENCIA);
  ASSERT_TRUE(waitFor([&] { return !IsWindow(notice) && IsWindowEnabled(conferencia); }));

  static std::vector<fs::path> opened;  // the opener is a plain function
  win32::setReportOpener([](HWND, const std::wstring& path) {
    opened.emplace_back(path);
    return true;
  });
  const std::wstring placeTitle = widen(desktop::kReportPlaceTitle);
  const std::wstring usersFile = (tree / "CONFERENCIA.csv").wstring();
  // The operator presses Alt+N once the window has the keyboard back, not while a box that has
  // just closed hands it over.
  const auto windowHasTheKeyboard = [&] {
    return waitFor([&] {
      const HWND f = app.focus();
      return f != nullptr && (f == window || IsChild(window, f));
    });
  };

  ASSERT_TRUE(windowHasTheKeyboard());
  postKey(app.focus(), 'N', true);
  HWND chooser = waitForChooser(placeTitle);
  ASSERT_TRUE(chooser) << "not asked where";
  EXPECT_EQ(GetWindow(chooser, GW_OWNER), window);
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(window, IDC_GERAR)));  // the report lasts until the answer
  pickFolder(chooser, elsewhere);
  ASSERT_TRUE(waitFor([&] { return !opened.empty() && IsWindowEnabled(conferencia); }));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], elsewhere / "CONFERENCIA.html");
  EXPECT_TRUE(fs::exists(elsewhere / "CONFERENCIA.csv"));
  EXPECT_EQ(findDialog(L"Conferência"), nullptr);

  for (const bool cancel : {false, true}) {
    ASSERT_TRUE(windowHasTheKeyboard()) << "cancel " << cancel;
    postKey(app.focus(), 'N', true);
    chooser = waitForChooser(placeTitle);
    ASSERT_TRUE(chooser) << "not asked where; cancel " << cancel;
    if (cancel) {
      PostMessageW(chooser, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(chooser, IDCANCEL)));
    } else {
      pickFolder(chooser, tree);
    }
    HWND box = waitForDialog(L"Conferência");
    ASSERT_TRUE(box) << "cancel " << cancel;
    EXPECT_EQ(GetWindow(box, GW_OWNER), window);
    EXPECT_NE(boxText(box).find(usersFile), std::wstring::npos) << narrow(boxText(box));
    EXPECT_EQ(boxIcon(box), LoadIconW(nullptr, MAKEINTRESOURCEW(32513))) << "not the stop icon";  // IDI_HAND
    EXPECT_EQ(findDialog(placeTitle), nullptr) << "asked a second time";
    PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
    ASSERT_TRUE(waitFor([&] { return !IsWindow(box) && IsWindowEnabled(conferencia); }));
  }
  win32::setReportOpener(nullptr);
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(fixtures::readFile(tree / "CONFERENCIA.csv"), users);
  EXPECT_FALSE(fs::exists(tree / "CONFERENCIA.html"));

  closeByFechar(app, window, dialog);
}

// Texts stored in cp860: before "&Gerar" the suggestion beside the choice names CP 860 while the
// choice stays "Nenhuma"; Alt+P and two right arrows take CP 860, Alt+G writes what cp860 gives.
TEST(Win32Gui, CodePageSuggestionBeforeGerar) {
  fixtures::TempDir tmp;
  const fs::path tree = tmp.path() / "ctb";
  fixtures::writePortugueseTree(tree, legacy::Codepage::Cp860);
  fixtures::writePortugueseTree(tmp.path() / "reference", legacy::Codepage::Cp860);
  const Reference ref = referenceRun(tmp.path() / "reference", legacy::Codepage::Cp860);
  desktop::StandInDragSetting drag(true);
  RunningApplication app(drag, settingsIn(tmp));
  HWND dialog = selectDirectory(app, tree);
  ASSERT_TRUE(dialog);
  HWND window = waitForDialog(L"Contabilidade DOS");
  ASSERT_TRUE(window);

  HWND suggestion = GetDlgItem(window, IDC_CODEPAGE_SUGESTAO);
  ASSERT_TRUE(waitFor([&] { return textOf(suggestion).starts_with(L"Sugestão: CP 860 (certeza alta, "); }))
      << narrow(textOf(suggestion));
  EXPECT_TRUE(IsWindowVisible(suggestion));
  EXPECT_EQ(IsDlgButtonChecked(window, IDC_CODEPAGE_NENHUMA), BST_CHECKED);
  EXPECT_FALSE(fs::exists(tree / "CTB.TXT"));
  screenshot(window, L"windows-codepage.png");
  HWND tables = GetDlgItem(window, IDC_CODEPAGE_TABELAS);
  EXPECT_EQ(textOf(tables), L"") << "every table in one page";
  // Both lines carry the survey's whole reason as their tooltip.
  HWND tip = codepageTooltip(window);
  ASSERT_TRUE(tip);
  for (HWND line : {suggestion, tables}) {
    const std::wstring reason = tooltipText(tip, window, line);
    EXPECT_NE(reason.find(L"leem como texto em cp860"), std::wstring::npos) << narrow(reason);
  }

  HWND list = GetDlgItem(window, IDC_LIST);
  ASSERT_TRUE(waitFor([&] { return app.focus() == list; }));
  postKey(list, 'P', true);
  HWND nenhuma = GetDlgItem(window, IDC_CODEPAGE_NENHUMA);
  ASSERT_TRUE(waitFor([&] { return app.focus() == nenhuma; }));
  postKey(nenhuma, VK_RIGHT);
  ASSERT_TRUE(waitFor([&] { return IsDlgButtonChecked(window, IDC_CODEPAGE_850) == BST_CHECKED; }));
  postKey(app.focus(), VK_RIGHT);
  ASSERT_TRUE(waitFor([&] { return IsDlgButtonChecked(window, IDC_CODEPAGE_860) == BST_CHECKED; }));
  postKey(app.focus(), 'G', true);
  HWND notice = waitForDialog(L"Conclusão");
  ASSERT_TRUE(notice);
  EXPECT_TRUE(fixtures::readFile(tree / "CTB.TXT") == ref.ctb) << "CTB.TXT differs from the engine's with CP 860";
  PostMessageW(GetDlgItem(notice, IDOK), BM_CLICK, 0, 0);
  ASSERT_TRUE(waitFor([&] { return IsWindowEnabled(GetDlgItem(window, IDC_FECHAR)) != FALSE; }));

  // The two lines are read whole in their labels whatever the survey says: the widest answers'
  // texts, drawn in the labels' font, fit within the labels.
  for (const legacy::CodepageGuess& g : fixtures::widestCodepageGuesses()) {
    const struct {
      HWND label;
      std::wstring text;
    } lines[] = {{suggestion, widen(desktop::suggestionText(g))}, {tables, widen(desktop::otherPagesText(g))}};
    for (const auto& l : lines) {
      SetWindowTextW(l.label, l.text.c_str());
      const int width = textWidth(l.label, l.text);
      RECT client;
      GetClientRect(l.label, &client);
      EXPECT_LE(width, client.right) << narrow(l.text);
    }
    if (g.tables.size() > 1 && textOf(tables).find(L"Em outras") == std::wstring::npos) {
      screenshot(window, L"windows-codepage-tables.png");
    }
  }
  closeByFechar(app, window, dialog);
}

// ---- a fatal table error in the real program -------------------------------------------------

// The desktop's drag setting as the registry holds it (what every new process reads).
std::wstring registryDrag() {
  wchar_t value[16] = {};
  DWORD size = sizeof value;
  if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"DragFullWindows", RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return L"?";
  }
  return value;
}

HWND findWindowOf(DWORD process, const std::wstring& title) {
  struct Search {
    DWORD process;
    const std::wstring* title;
    HWND found;
  } search{process, &title, nullptr};
  EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (pid == s->process && IsWindowVisible(hwnd) && textOf(hwnd) == *s->title) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST(Win32Gui, FatalTableErrorEndsTheProgramAndGivesBackTheDragSetting) {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const fs::path program = fs::path(self).parent_path() / "ctbgen-gui.exe";
  ASSERT_TRUE(fs::exists(program)) << program.string();

  fixtures::TempDir tmp;
  const fs::path tree = tmp.path() / "ctb";
  copyTree(sampleTree(), tree);
  // A register that is not a dBase table; the engine's own open of it names the same path.
  fixtures::writeFile(tree / "EMPRESAS.DBF", std::string(100, 'x'));
  const Reference ref = referenceRun(tree);
  ASSERT_EQ(ref.errors.messages.size(), 1u);
  ASSERT_EQ(ref.errors.messages[0].kind, "fatal");

  // The drag setting on, as the child will find it.
  SystemParametersInfoA(SPI_SETDRAGFULLWINDOWS, 1, nullptr, SPIF_UPDATEINIFILE | SPIF_SENDWININICHANGE);
  ASSERT_EQ(registryDrag(), L"1");

  const fs::path appData = tmp.path() / "appdata";
  fs::create_directories(appData);
  SetEnvironmentVariableW(L"LOCALAPPDATA", appData.wstring().c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  std::wstring command = L"\"" + program.wstring() + L"\"";
  ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &child));
  HWND frame = nullptr;
  ASSERT_TRUE(waitFor([&] { return (frame = findWindowOf(child.dwProcessId, L"Gerador de aquivo texto para integração")); }));
  EXPECT_TRUE(waitFor([&] { return registryDrag() == L"0"; })) << "drag setting not switched off";

  PostMessageW(frame, WM_COMMAND, IDM_GERAR_ARQUIVO_MAGNETICO, 0);
  HWND dialog = nullptr;
  ASSERT_TRUE(waitFor([&] { return (dialog = findWindowOf(child.dwProcessId, L"Selecionar Diretório")); }));
  const std::wstring dir = tree.wstring() + L"\\";
  SendMessageW(GetDlgItem(dialog, IDC_DIRETORIO), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(dir.c_str()));
  PostMessageW(GetDlgItem(dialog, IDC_SELECIONA), BM_CLICK, 0, 0);
  const std::wstring title = widen(ref.errors.messages[0].title);
  HWND box = nullptr;
  ASSERT_TRUE(waitFor([&] { return (box = findWindowOf(child.dwProcessId, title)); }));
  EXPECT_EQ(boxText(box), widen(ref.errors.messages[0].text));
  EXPECT_EQ(findWindowOf(child.dwProcessId, L"Contabilidade DOS"), nullptr) << "the window showed";
  PostMessageW(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);

  ASSERT_EQ(WaitForSingleObject(child.hProcess, 30000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(registryDrag(), L"1") << "drag setting not given back";
  EXPECT_FALSE(fs::exists(appData / "ctbgen-gui" / "gexlot.INI"));
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0) screenshotDir = widen(argv[i + 1]);
  }
  return RUN_ALL_TESTS();
}
