// ctbgen-gui: the desktop application that writes CTB.TXT from a legacy DOS accounting directory.
#include <QApplication>

#include "app/application.h"
#include "legacy/standard_streams.h"

int main(int argc, char** argv) {
  if (!legacy::guardStandardDescriptors()) return 1;  // before anything is opened (no console on Windows)
  QApplication qt(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("ctbgen-gui"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CTB_VERSION));
  std::unique_ptr<app::DragSetting> drag = app::desktopDragSetting();
  app::Application application(*drag, app::SettingsFile::defaultPath());
  return application.exec();
}
