#pragma once
// The desktop program's life around its frame, the same in every view: at the start the settings
// file gexlot.INI is read and the desktop's drag setting switched off if it is on; at the end the
// drag setting comes back and the settings file is written; after a fatal table error only the
// drag setting comes back (it belongs to the desktop and would outlive the process), the settings
// file is left as it was, and the process ends with exit code 1.

#include <string>

#include "desktop/drag_setting.h"
#include "desktop/settings_file.h"

namespace desktop {

class ProgramLife {
 public:
  // settingsPath: UTF-8; the settings file is read and written through io.
  ProgramLife(DragSetting& drag, std::string settingsPath, legacy::FileIo& io)
      : drag_(drag), settings_(std::move(settingsPath), io) {}
  ProgramLife(const ProgramLife&) = delete;
  ProgramLife& operator=(const ProgramLife&) = delete;

  // Before the frame shows.
  void start();
  // Once the frame has closed; a second call does nothing.
  void end();
  // OK on a fatal box, on whatever thread.
  [[noreturn]] void endAfterFatal();

  const SettingsFile& settings() const { return settings_; }
  bool ended() const { return ended_; }

 private:
  DragSuspension drag_;
  SettingsFile settings_;
  bool ended_ = false;
};

}  // namespace desktop
