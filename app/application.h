#pragma once
// Start-up and shutdown of the desktop application around the frame: the settings file and the
// desktop's drag setting (both the core's), Qt's own Portuguese texts, the fonts and the icon
// every window gets, and the end after a fatal table error.

#include <QObject>
#include <memory>

#include "desktop/program_life.h"
#include "legacy/file_io.h"

namespace app {

class Main;

// Loads Qt's own Portuguese (Brazil) texts, so that stock buttons and the folder chooser speak the
// operator's language. False when the translations are not installed (the texts stay English).
bool installPortugueseTranslations();

class Application : public QObject {
  Q_OBJECT

 public:
  // io: the program's file layer; drag: the desktop's setting (both must outlive the
  // application); settingsPath: gexlot.INI.
  Application(legacy::FileIo& io, desktop::DragSetting& drag, QString settingsPath);
  ~Application() override;

  // Reads the settings file, switches the drag setting off if it is on, shows the frame.
  void startUp();
  // startUp(), the event loop until the frame has closed, the exit code.
  int exec();

  Main* frame() const { return frame_.get(); }
  const desktop::SettingsFile& settings() const { return life_.settings(); }
  bool hasShutDown() const { return life_.ended(); }

 signals:
  void finished();

 private:
  // When the frame has closed: the drag setting back, the settings file written, the loop ended.
  void shutdown();
  // OK on a fatal message: the application ends at once with exit code 1. The settings file is
  // not written, but the desktop's drag setting is given back: it outlives this process.
  [[noreturn]] void endAfterFatal();

  legacy::FileIo& io_;
  desktop::ProgramLife life_;
  std::unique_ptr<Main> frame_;
};

}  // namespace app
