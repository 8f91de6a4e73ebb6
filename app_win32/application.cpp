/*
 * Runs the front end from start to finish on one thread: the program's life starts first, then the
 * common controls and COM, then the frame and its message loop, and shutdown goes in reverse. If
 * the frame cannot be created, the loop is skipped and the shutdown still runs.
 */
#include "app_win32/application.h"

#include <windows.h>

#include <commctrl.h>
#include <objbase.h>


#include "app_win32/resource.h"
#include "app_win32/views.h"

namespace win32 {
namespace {

Application* current = nullptr;

}  // namespace

Application& application() { return *current; }

Application::Application(legacy::FileIo& io, desktop::DragSetting& drag, std::string settingsPath)
    : instance_(GetModuleHandleW(nullptr)), io_(io), life_(drag, std::move(settingsPath), io) {}

int Application::run() {
  current = this;
  life_.start();

  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_LISTVIEW_CLASSES |
                                                     ICC_PROGRESS_CLASS | ICC_BAR_CLASSES | ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The folder chooser is a COM object; the thread of the windows is its apartment.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);

  HWND frame = createMainFrame(*this, SW_SHOWDEFAULT);
  frame_ = frame;
  HACCEL accelerators = LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_MAIN));
  MSG msg;
  // GetMessageW returns 0 on WM_QUIT and -1 on an error; either ends the loop.
  while (frame && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (TranslateAcceleratorW(frame, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  frame_ = nullptr;

  // Only a successful CoInitializeEx, S_FALSE included, may be balanced here.
  if (SUCCEEDED(com)) CoUninitialize();
  life_.end();
  current = nullptr;
  return 0;
}

void Application::endAfterFatal() { life_.endAfterFatal(); }

}  // namespace win32
