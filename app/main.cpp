// ctbgen-gui: the desktop application that writes CTB.TXT from a legacy DOS accounting directory.
#include <QApplication>
#include <QFile>

#include "app/application.h"
#include "legacy/file_io.h"
#include "legacy/standard_streams.h"

int main(int argc, char** argv) {
  if (!legacy::guardStandardDescriptors()) return 1;  // before anything is opened (no console on Windows)
  QApplication qt(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ctbgen-gui"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CTB_VERSION));
  std::unique_ptr<desktop::DragSetting> drag = desktop::desktopDragSetting();
  app::Application application(legacy::systemFileIo(), *drag, QFile::decodeName(desktop::SettingsFile::defaultPath().c_str()));
  return application.exec();
}
