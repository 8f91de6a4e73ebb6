#pragma once
// The error manager of the desktop application and the boxes the run waits on. The engine calls
// it on the run's thread; the question goes through the core's OperatorQuestions, the box is shown
// on the GUI thread and the run's thread waits until the operator has answered it. OK on a fatal
// box ends the application.

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string_view>

#include "desktop/operator_answer.h"
#include "legacy/reporter.h"

namespace app {

// What OK on a fatal box does. The application's version does not return.
using FatalEnd = std::function<void()>;

// A message box of this application: modal to `parent`, a title, a close box and no minimise or
// maximise button, whatever the window manager would add by default.
void makePlainDialog(QWidget* dialog);

// Every box of this application that waits for nothing but OK: modal to `parent`, plain, with
// `icon` and the core's UTF-8 texts; `name` is its object name, by which the tests find it.
// Returns when the operator has dismissed it.
void showBox(QWidget* parent, QMessageBox::Icon icon, std::string_view title, std::string_view text,
             const QString& name);

// The folder chooser of every window: modal to `parent`, titled `title`, folders only, opening at
// `start` and with `filter` as its type when given; `name` is its object name. The chosen folder,
// or nothing when the operator cancels.
std::optional<QString> chooseFolder(QWidget* parent, std::string_view title, const QString& name,
                                    const QString& start = {}, const QString& filter = {});

class MessageBoxReporter : public legacy::ErrorReporter {
 public:
  // parent: the window the boxes are modal to; when it has gone they are modal to the application.
  MessageBoxReporter(QWidget* parent, FatalEnd fatalEnd);
  void setParent(QWidget* parent) { parent_ = parent; }
  // Called on the GUI thread before each box, so the window can show what led up to it.
  void setBeforeShow(std::function<void()> beforeShow) { beforeShow_ = std::move(beforeShow); }
  // Where the run's completion notice is asked too.
  desktop::OperatorQuestions& questions() { return questions_; }
  // The window is going away: a run waiting for a box goes on, later boxes are not shown.
  void abandon() { questions_.abandon(); }

  // The table's notices (access denied, record limit): exclamation icon, the open goes on.
  void notice(std::string_view title, std::string_view text) override { reporter_.notice(title, text); }
  // Exclamation icon; the text already ends with "  Press OK to end this application".
  void fatal(std::string_view title, std::string_view text) override { reporter_.fatal(title, text); }
  // A run that cannot go on: stop icon, in place of the completion notice.
  void runError(std::string_view title, std::string_view text) override { reporter_.runError(title, text); }

 private:
  // On the GUI thread: shows the question waiting, if any, and answers it when dismissed.
  void serve();

  QPointer<QWidget> parent_;
  std::function<void()> beforeShow_;
  QObject guard_;  // queued calls to serve() die with it
  desktop::OperatorQuestions questions_;
  desktop::QuestionReporter reporter_;
};

}  // namespace app
