#pragma once
// The thread side of the generation window: creates and owns the GenerationSession, so the five
// tables are opened, read and closed on the worker thread, never on the GUI thread. The window
// calls the slots queued; the results come back as signals.

#include <QObject>
#include <memory>
#include <string>

#include "generator/run.h"

namespace app {

class GenerationWorker : public QObject {
  Q_OBJECT

 public:
  // display and errors must outlive the worker; they are called on the worker's thread.
  GenerationWorker(std::string directory, generator::Display& display, legacy::ErrorReporter& errors);
  ~GenerationWorker() override;

  // The window's opening: binds and opens the tables. Emits opened().
  void open();
  // One "&Gerar" with the code page chosen in the window. Emits finished().
  void run(legacy::Codepage codepage);
  // The window's closing: closes the tables and releases the session. Emits closed().
  void close();

 signals:
  void opened(bool ok);
  // status: generator::RunResult::Status as an int.
  void finished(int status, qint64 warnings, qint64 lines);
  void closed();

 private:
  std::string directory_;
  generator::Display& display_;
  legacy::ErrorReporter& errors_;
  std::unique_ptr<generator::GenerationSession> session_;
};

}  // namespace app
