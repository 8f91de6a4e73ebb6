#pragma once
// Start-up and shutdown of the Windows front end: gexlot.INI, the drag-full-windows setting, the
// common controls, the frame Main and its message loop. main.cpp runs the real one; the GUI tests
// run it on a thread of their own with a stand-in drag setting and a settings file of their own.

#include <windows.h>

#include <atomic>
#include <string>

#include "desktop/program_life.h"
#include "legacy/file_io.h"

namespace win32 {

class Application {
 public:
  // io: the program's file layer, which every window reaches the files through; it and drag
  // must outlive the application.
  Application(legacy::FileIo& io, desktop::DragSetting& drag, std::string settingsPath);
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Start-up, the frame's message loop, shutdown. Returns the exit code (0).
  int run();
  // After a fatal error has been answered, on whatever thread: gives back the drag setting and
  // ends the process with exit code 1; gexlot.INI is not written.
  [[noreturn]] void endAfterFatal();

  HINSTANCE instance() const { return instance_; }
  // The frame once it exists (for the tests, which wait for it); null before and after.
  HWND frame() const { return frame_.load(); }
  const desktop::SettingsFile& settings() const { return life_.settings(); }
  legacy::FileIo& io() const { return io_; }

 private:
  HINSTANCE instance_;
  legacy::FileIo& io_;
  desktop::ProgramLife life_;
  std::atomic<HWND> frame_{nullptr};
};

// The application of this process (set while run() lasts): the views reach it for endAfterFatal().
Application& application();

}  // namespace win32
