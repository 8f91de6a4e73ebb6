#pragma once
// "&Ajuda" in both windows: the help page beside the program, opened in the browser at the
// window's section (desktop/help.h).

#include <QUrl>
#include <functional>

#include "desktop/help.h"

class QWidget;

namespace app {

// Opens the page; a box says so when it is missing beside the program or could not be opened.
void showHelp(QWidget* window, desktop::HelpTopic topic);

// How the page is opened (QDesktopServices::openUrl unless a test replaced it); false when it
// could not be. An empty function puts the browser back.
using HelpOpener = std::function<bool(const QUrl& url)>;
void setHelpOpener(HelpOpener opener);

}  // namespace app
