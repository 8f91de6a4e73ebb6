// desktop_run: one generation run of the desktop window, with nobody at the keyboard. Opens the
// generation window on DIR, presses "&Gerar", answers the completion notice and closes the window,
// then prints how long the run took from the press to the notice, and what the window showed
// when the notice came (its log's rows and last row, whether both bars were full), for bench/run.sh
// to set beside ctbgen's log. Run it with QT_QPA_PLATFORM=offscreen to measure without a screen.

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gera_texto_contabilidade.h"
#include "generator/run.h"

namespace {

// What the window shows at a moment.
struct Shown {
  int logRows = -1;
  QString lastRow;
  bool barsFull = false;
};

Shown shownBy(const QWidget& window) {
  Shown shown;
  if (const auto* list = window.findChild<QListView*>(QStringLiteral("LIST")); list != nullptr && list->model()) {
    const QAbstractItemModel& model = *list->model();
    shown.logRows = model.rowCount();
    if (shown.logRows > 0) shown.lastRow = model.data(model.index(shown.logRows - 1, 0)).toString();
  }
  shown.barsFull = true;
  for (const char* name : {"PROGRESS1", "PROGRESS2"}) {
    const auto* bar = window.findChild<QProgressBar*>(QString::fromLatin1(name));
    shown.barsFull = shown.barsFull && bar != nullptr && bar->value() == bar->maximum();
  }
  return shown;
}

// Accepts the completion notice as soon as it is shown, and notes when that was and what the
// window showed behind it.
class NoticeAnswerer : public QObject {
 public:
  NoticeAnswerer(QElapsedTimer& clock, const QWidget& window) : clock_(clock), window_(window) {}
  qint64 shownAt = -1;
  bool errorShown = false;
  Shown atNotice;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        if (box->objectName() == QStringLiteral("COMPLETION")) {
          if (shownAt < 0) {
            shownAt = clock_.nsecsElapsed();
            atNotice = shownBy(window_);
          }
        } else {
          errorShown = true;
          std::fprintf(stderr, "desktop_run: %s: %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
        }
        QTimer::singleShot(0, box, &QMessageBox::accept);
      }
    }
    return false;
  }

 private:
  QElapsedTimer& clock_;
  const QWidget& window_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication qt(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: desktop_run DIR\n");
    return 2;
  }
  const QString directory = QString::fromStdString(generator::withTrailingSeparator(argv[1]));

  QElapsedTimer clock;
  app::Gera_Texto_Contabilidade window(legacy::systemFileIo(), directory, [] { std::_Exit(1); });
  NoticeAnswerer answerer(clock, window);
  qt.installEventFilter(&answerer);
  qint64 pressedAt = -1;
  QObject::connect(&window, &app::Gera_Texto_Contabilidade::openFailed, &qt, [] { std::_Exit(1); });
  QObject::connect(&window, &app::Gera_Texto_Contabilidade::ready, &window, [&] {
    window.show();
    auto* gerar = window.findChild<QPushButton*>(QStringLiteral("GERAR"));
    if (gerar == nullptr) {
      std::fprintf(stderr, "desktop_run: the window has no GERAR button\n");
      std::_Exit(1);
    }
    // Once the window is up, as the operator would press it.
    QTimer::singleShot(0, &window, [&, gerar] {
      clock.start();
      pressedAt = 0;
      gerar->click();
      // Close the window once the run is over (after the notice); a check every 10 ms costs the run nothing.
      auto* poll = new QTimer(&window);
      QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
        // A run that ended on an error box has no notice to wait for.
        if ((answerer.shownAt >= 0 || answerer.errorShown) && !window.isRunning()) {
          poll->stop();
          window.close();
        }
      });
      poll->start(10);
    });
  });
  QObject::connect(&window, &app::Gera_Texto_Contabilidade::windowClosed, &qt, &QApplication::quit);
  window.start();
  const int code = qt.exec();

  if (pressedAt < 0 || answerer.shownAt < 0) {
    std::fprintf(stderr, "desktop_run: the run did not reach its completion notice\n");
    return 1;
  }
  std::printf("run_seconds=%.3f\n", static_cast<double>(answerer.shownAt) / 1e9);
  std::printf("log_rows=%d\nlast_log_row=%s\nbars_full=%d\n", answerer.atNotice.logRows,
              answerer.atNotice.lastRow.toUtf8().constData(), answerer.atNotice.barsFull ? 1 : 0);
  return answerer.errorShown ? 1 : code;
}
