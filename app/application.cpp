#include "app/application.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>

#include "app/look.h"
#include "app/main_frame.h"

namespace app {

bool installPortugueseTranslations() {
  static QTranslator* translator = nullptr;
  if (translator != nullptr) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
               QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  translator = t;
  return true;
}

Application::Application(desktop::DragSetting& drag, QString settingsPath)
    : drag_(drag), settings_(QFile::encodeName(settingsPath).toStdString()) {}

Application::~Application() = default;

void Application::startUp() {
  settings_.read();
  drag_.begin();
  installPortugueseTranslations();
  QApplication::setFont(windowFont());
  QApplication::setWindowIcon(applicationIcon());
  frame_ = std::make_unique<Main>([this] { endAfterFatal(); });
  connect(frame_.get(), &Main::closed, this, &Application::shutdown, Qt::QueuedConnection);
  frame_->show();
}

int Application::exec() {
  startUp();
  return QApplication::exec();
}

void Application::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  frame_.reset();
  drag_.end();
  settings_.write();
  emit finished();
  QCoreApplication::exit(0);
}

void Application::endAfterFatal() {
  drag_.end();
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace app
