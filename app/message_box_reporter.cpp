/*
 * Shows the application's modal boxes and carries a run's questions to the operator. A message
 * given to the reporter goes through reporter_ to questions_, whose callback brings serve() onto
 * the thread the reporter was built on; serve() shows the box and then gives the answer. The
 * reporter therefore has to be built on the GUI thread.
 */
#include "app/message_box_reporter.h"

#include <QApplication>
#include <QFileDialog>
#include <QThread>

#include "app/look.h"

namespace app {
// Replaces the whole set of window flags, which hides a visible widget, so it belongs before the
// dialog is shown.
void makePlainDialog(QWidget* dialog) {
  dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
}

void showBox(QWidget* parent, QMessageBox::Icon icon, std::string_view title, std::string_view text,
             const QString& name) {
  QMessageBox box(icon, fromUtf8(title), fromUtf8(text), QMessageBox::Ok, parent);
  makePlainDialog(&box);
  box.setObjectName(name);
  box.exec();
}

std::optional<QString> chooseFolder(QWidget* parent, std::string_view title, const QString& name,
                                    const QString& start, const QString& filter) {
  QFileDialog chooser(parent, fromUtf8(title), start, filter);
  chooser.setObjectName(name);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly, true);
  if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty()) return std::nullopt;
  return chooser.selectedFiles().constFirst();
}

MessageBoxReporter::MessageBoxReporter(QWidget* parent, FatalEnd fatalEnd)
    : parent_(parent),
      questions_([this] {
        // On this thread the call must be direct: a caller waiting here for the answer would keep
        // a queued one from running.
        if (QThread::currentThread() == guard_.thread()) {
          serve();
        } else {
          QMetaObject::invokeMethod(&guard_, [this] { serve(); }, Qt::QueuedConnection);
        }
      }),
      reporter_(questions_, std::move(fatalEnd)) {}

void MessageBoxReporter::serve() {
  const std::optional<desktop::Question> question = questions_.current();
  if (!question) return;
  if (beforeShow_) beforeShow_();
  QMessageBox box(parent_.data());
  makePlainDialog(&box);
  box.setWindowTitle(fromUtf8(question->title));
  box.setText(fromUtf8(question->text));
  if (!question->detail.empty()) box.setInformativeText(fromUtf8(question->detail));
  box.setStandardButtons(QMessageBox::Ok);
  using Kind = desktop::Question::Kind;
  switch (question->kind) {
    case Kind::Completion:
      box.setObjectName(QStringLiteral("COMPLETION"));
      box.setIconPixmap(tickIcon().pixmap(32, 32));
      QApplication::beep();
      break;
    case Kind::RunError:
      box.setObjectName(QStringLiteral("ERRORMESSAGE"));
      box.setIcon(QMessageBox::Critical);
      break;
    case Kind::Notice:
    case Kind::Fatal:
      box.setObjectName(QStringLiteral("ERRORMESSAGE"));
      box.setIcon(QMessageBox::Warning);
      break;
  }
  box.exec();
  // Comes after exec() so that the run waits for the operator. Closing the box in another way
  // counts as OK, since the result is not read.
  questions_.answer();
}

}  // namespace app
