/*
 * Carries the program from its settings to the end of the event loop. startUp() builds the frame,
 * whose closed signal later leads to shutdown(); that ends the program's life once and makes
 * exec() return 0. A fatal error goes through endAfterFatal() instead.
 */
#include "app/application.h"

#include <QApplication>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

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
  // Remembered only after a successful load, so a failed attempt is tried again by the next call
  // and a loaded translator is not installed twice.
  translator = t;
  return true;
}

Application::Application(legacy::FileIo& io, desktop::DragSetting& drag, QString settingsPath)
    : io_(io), life_(drag, QFile::encodeName(settingsPath).toStdString(), io) {}

Application::~Application() = default;

void Application::startUp() {
  life_.start();
  installPortugueseTranslations();
  QApplication::setFont(windowFont());
  QApplication::setWindowIcon(applicationIcon());
  frame_ = std::make_unique<Main>(io_, [this] { endAfterFatal(); });
  // Queued, because shutdown() destroys the frame: a direct call would delete the sender while it
  // is still emitting closed.
  connect(frame_.get(), &Main::closed, this, &Application::shutdown, Qt::QueuedConnection);
  frame_->show();
}

int Application::exec() {
  startUp();
  return QApplication::exec();
}

void Application::shutdown() {
  if (life_.ended()) return;
  frame_.reset();
  life_.end();
  emit finished();
  QCoreApplication::exit(0);
}

void Application::endAfterFatal() { life_.endAfterFatal(); }

}  // namespace app
