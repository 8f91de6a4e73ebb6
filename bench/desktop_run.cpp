// desktop_run: one generation run of the desktop window, with nobody at the keyboard. Opens the
// generation window on DIR, presses "&Gerar", answers the completion notice and closes the window,
// then prints how long the run took from the press to the notice. Run it with
// QT_QPA_PLATFORM=offscreen to measure without a screen.

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/gera_texto_contabilidade.h"
#include "generator/run.h"

namespace {

// Accepts the completion notice as soon as it is shown, and notes when that was.
class NoticeAnswerer : public QObject {
 public:
  explicit NoticeAnswerer(QElapsedTimer& clock) : clock_(clock) {}
  qint64 shownAt = -1;
  bool errorShown = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* box = qobject_cast<QMessageBox*>(watched)) {
        if (box->objectName() == QStringLiteral("COMPLETION")) {
          if (shownAt < 0) shownAt = clock_.nsecsElapsed();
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
  NoticeAnswerer answerer(clock);
  qt.installEventFilter(&answerer);

  app::Gera_Texto_Contabilidade window(directory, [] { std::_Exit(1); });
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
        if (answerer.shownAt >= 0 && !window.isRunning()) {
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
  return answerer.errorShown ? 1 : code;
}
