// ctbgen-gui.exe: the Windows desktop program. No arguments are read; the exit code is 0, or 1
// after a fatal table error.
#include <windows.h>

#include "app_win32/application.h"
#include "legacy/file_io.h"
#include "legacy/standard_streams.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  // Started from a shortcut there is no console: descriptors 0-2 are filled before anything is opened.
  if (!legacy::guardStandardDescriptors()) return 1;
  auto drag = desktop::desktopDragSetting();
  win32::Application app(legacy::systemFileIo(), *drag, desktop::SettingsFile::defaultPath());
  return app.run();
}
