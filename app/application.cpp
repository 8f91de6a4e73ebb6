#include "app/application.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/look.h"
#include "app/main_frame.h"

namespace app {

Application::Application(DragSetting& drag, QString settingsPath)
    : drag_(drag), settings_(std::move(settingsPath)) {}

Application::~Application() = default;

void Application::startUp() {
  settings_.read();
  drag_.begin();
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
