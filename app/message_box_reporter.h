#pragma once
// The error manager of the desktop application: table errors and run errors as modal message
// boxes. The engine calls it on the run's thread; the box is shown on the GUI thread and the run's
// thread waits until the operator has answered it. OK on a fatal box ends the application.

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "legacy/reporter.h"

namespace app {

// What OK on a fatal box does. The application's version does not return.
using FatalEnd = std::function<void()>;

class MessageBoxReporter : public legacy::ErrorReporter {
 public:
  // parent: the window the boxes are modal to; when it has gone they are modal to the application.
  MessageBoxReporter(QWidget* parent, FatalEnd fatalEnd) : parent_(parent), fatalEnd_(std::move(fatalEnd)) {}
  void setParent(QWidget* parent) { parent_ = parent; }
  // Called on the GUI thread before each box, so the window can show what led up to it.
  void setBeforeShow(std::function<void()> beforeShow) { beforeShow_ = std::move(beforeShow); }

  // The table's notices (access denied, record limit): exclamation icon, the open goes on.
  void notice(std::string_view title, std::string_view text) override;
  // Exclamation icon; the text already ends with "  Press OK to end this application".
  void fatal(std::string_view title, std::string_view text) override;
  // A run that cannot go on: stop icon, in place of the completion notice.
  void runError(std::string_view title, std::string_view text) override;

 private:
  // Shows the box on the GUI thread and returns when it has been answered.
  void show(QMessageBox::Icon icon, std::string_view title, std::string_view text);

  QPointer<QWidget> parent_;
  FatalEnd fatalEnd_;
  std::function<void()> beforeShow_;
};

}  // namespace app
