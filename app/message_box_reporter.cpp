#include "app/message_box_reporter.h"

#include <QApplication>
#include <QThread>

namespace app {
namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

void MessageBoxReporter::show(QMessageBox::Icon icon, std::string_view title, std::string_view text) {
  const QString t = fromUtf8(title);
  const QString m = fromUtf8(text);
  auto box = [this, icon, t, m] {
    if (beforeShow_) beforeShow_();
    QMessageBox message(icon, t, m, QMessageBox::Ok, parent_.data());
    message.setObjectName(QStringLiteral("ERRORMESSAGE"));
    message.exec();
  };
  QCoreApplication* gui = QCoreApplication::instance();
  if (QThread::currentThread() == gui->thread()) {
    box();
  } else {
    QMetaObject::invokeMethod(gui, box, Qt::BlockingQueuedConnection);
  }
}

void MessageBoxReporter::notice(std::string_view title, std::string_view text) {
  show(QMessageBox::Warning, title, text);
}

void MessageBoxReporter::fatal(std::string_view title, std::string_view text) {
  show(QMessageBox::Warning, title, text);
  if (fatalEnd_) fatalEnd_();
}

void MessageBoxReporter::runError(std::string_view title, std::string_view text) {
  show(QMessageBox::Critical, title, text);
}

}  // namespace app
