// The frame Main: caption, menu "&Contabilidade DOS", toolbar with the exit button, and the one
// directory dialog at a time.
#include <windows.h>

#include <commctrl.h>

#include "app_win32/application.h"
#include "app_win32/resource.h"
#include "app_win32/views.h"

namespace win32 {
namespace {

constexpr wchar_t kFrameClass[] = L"ctbgen.Main";
constexpr wchar_t kFrameCaption[] = L"Gerador de aquivo texto para integração";

struct Frame {
  HWND toolbar = nullptr;
  HIMAGELIST images = nullptr;
  bool dialogOpen = false;
};

Frame* frameOf(HWND hwnd) { return reinterpret_cast<Frame*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)); }

HWND createToolbar(HWND frame, Frame& f) {
  HWND bar = CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                             WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_TOP, 0, 0, 0, 0, frame,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_TOOLBAR)), GetModuleHandleW(nullptr),
                             nullptr);
  SendMessageW(bar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  const int icon = scaleForWindow(frame, 16);
  f.images = ImageList_Create(icon, icon, ILC_COLOR32 | ILC_MASK, 1, 0);
  HICON exitIcon = loadIcon(IDI_EXIT, icon);
  ImageList_AddIcon(f.images, exitIcon);
  DestroyIcon(exitIcon);
  SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(f.images));
  // ?SAIR:2, no text, the standard close action; then the line ?LINE1.
  TBBUTTON buttons[2]{};
  buttons[0].iBitmap = 0;
  buttons[0].idCommand = IDM_SAIR;
  buttons[0].fsState = TBSTATE_ENABLED;
  buttons[0].fsStyle = BTNS_BUTTON;
  buttons[1].fsStyle = BTNS_SEP;
  SendMessageW(bar, TB_ADDBUTTONSW, 2, reinterpret_cast<LPARAM>(buttons));
  SendMessageW(bar, TB_AUTOSIZE, 0, 0);
  return bar;
}

void gerarArquivoMagnetico(HWND hwnd, Frame& f) {
  // One directory dialog at a time: the dialog is modal to the frame, and the command is refused
  // (and greyed) while it is open.
  if (f.dialogOpen) return;
  f.dialogOpen = true;
  HMENU menu = GetMenu(hwnd);
  EnableMenuItem(menu, IDM_GERAR_ARQUIVO_MAGNETICO, MF_BYCOMMAND | MF_GRAYED);
  runSelecionarDiretorio(hwnd);
  EnableMenuItem(menu, IDM_GERAR_ARQUIVO_MAGNETICO, MF_BYCOMMAND | MF_ENABLED);
  f.dialogOpen = false;
  // The frame is the operator's again: active, with the keyboard (Alt+C works at once).
  SetForegroundWindow(hwnd);
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
}

LRESULT CALLBACK frameProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Frame* f = frameOf(hwnd);
  switch (message) {
    case WM_CREATE: {
      f = new Frame;
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(f));
      f->toolbar = createToolbar(hwnd, *f);
      return 0;
    }
    case WM_SIZE:
      if (f && f->toolbar) SendMessageW(f->toolbar, TB_AUTOSIZE, 0, 0);
      return 0;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDM_GERAR_ARQUIVO_MAGNETICO:
          gerarArquivoMagnetico(hwnd, *f);
          return 0;
        case IDM_SAIR:
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
          return 0;
      }
      break;
    case WM_CLOSE:
      // "&Sair", the toolbar button and the close box end the same way; not while the dialog
      // (and perhaps a run) is open.
      if (f && f->dialogOpen) return 0;
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY:
      if (f) {
        if (f->images) ImageList_Destroy(f->images);
        delete f;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      }
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

HWND createMainFrame(Application& app, int show) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = frameProc;
  wc.hInstance = app.instance();
  wc.hIcon = loadIcon(IDI_CTBGEN, GetSystemMetrics(SM_CXICON));
  wc.hIconSm = loadIcon(IDI_CTBGEN, GetSystemMetrics(SM_CXSMICON));
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_APPWORKSPACE + 1);
  wc.lpszMenuName = MAKEINTRESOURCEW(IDR_MAIN);
  wc.lpszClassName = kFrameClass;
  if (!GetClassInfoExW(app.instance(), kFrameClass, &wc) && !RegisterClassExW(&wc)) return nullptr;
  HWND hwnd = CreateWindowExW(0, kFrameClass, kFrameCaption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, app.instance(), nullptr);
  if (!hwnd) return nullptr;
  ShowWindow(hwnd, show);
  UpdateWindow(hwnd);
  return hwnd;
}

// ---- what the windows share ------------------------------------------------------------------

int scaleForWindow(HWND window, int pixels96) {
  HDC dc = GetDC(window);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(window, dc);
  return MulDiv(pixels96, dpi > 0 ? dpi : 96, 96);
}

HICON loadIcon(int id, int pixels) {
  return static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, pixels, pixels, LR_DEFAULTCOLOR));
}

void setWindowIcons(HWND window) {
  // Shared icons: loaded once, kept for the life of the process.
  static HICON big = loadIcon(IDI_CTBGEN, GetSystemMetrics(SM_CXICON));
  static HICON small = loadIcon(IDI_CTBGEN, GetSystemMetrics(SM_CXSMICON));
  SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
}

}  // namespace win32
