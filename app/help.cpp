/*
 * Finds the help page and opens it at the topic's section, through the function kept in opener()
 * or else through the desktop. A missing page and a failed opening each end in a message box.
 */
#include "app/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include "app/look.h"
#include "app/message_box_reporter.h"

namespace app {
namespace {

HelpOpener& opener() {
  static HelpOpener open;
  return open;
}

void inform(QWidget* window, const std::string& text) {
  showBox(window, QMessageBox::Information, desktop::kHelpTitle, text, QStringLiteral("AJUDA_MENSAGEM"));
}

}  // namespace

void showHelp(QWidget* window, desktop::HelpTopic topic) {
  const QString path = QDir::toNativeSeparators(
      QString::fromStdString(desktop::helpPath(QCoreApplication::applicationDirPath().toStdString())));
  if (!QFileInfo::exists(path)) {
    inform(window, desktop::helpMissingText(path.toStdString()));
    return;
  }
  QUrl url = QUrl::fromLocalFile(path);
  // Set on the finished URL, because fromLocalFile() would take a # in its argument as part of the
  // file name.
  url.setFragment(fromUtf8(desktop::helpAnchor(topic)));
  // An empty function tests false, which is what selects the desktop's own handler.
  const bool opened = opener() ? opener()(url) : QDesktopServices::openUrl(url);
  if (!opened) inform(window, desktop::helpNotOpenedText(path.toStdString()));
}

void setHelpOpener(HelpOpener open) { opener() = std::move(open); }

}  // namespace app
