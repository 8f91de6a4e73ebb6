#pragma once
// The thread side of the generation window: a thread of its own that creates and owns the
// generation session, so the five tables are opened, read and closed on it and never on the view's
// thread. The view asks with open(), run() and close(); each returns at once, the work is done in
// order on the worker thread and its result is handed to the callback, on the worker thread (the
// view posts it to itself).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "desktop/generation_controller.h"
#include "generator/run.h"
#include "legacy/codepage_detector.h"
#include "legacy/file_io.h"
#include "reconcile/conferencia.h"

namespace desktop {

class GenerationWorker : public GenerationTasks {
 public:
  struct Callbacks {
    std::function<void(bool ok)> opened;                    // after open()
    std::function<void(generator::RunResult)> finished;     // after run()
    std::function<void()> closed;                           // after close()
    std::function<void(reconcile::ConferenciaResult)> reported;  // after conferir()
    // After a successful open(): the code page the texts of the tables look to be in.
    std::function<void(legacy::CodepageGuess)> detected = nullptr;
  };

  // directory: the chosen root directory (native bytes, with its trailing separator). io, display
  // and errors must outlive the worker; they are called on the worker's thread. Starts the thread.
  GenerationWorker(legacy::FileIo& io, std::string directory, generator::Display& display,
                   legacy::ErrorReporter& errors, Callbacks callbacks);
  // Closes the tables if they are still open and joins the thread; a run under way is waited for.
  ~GenerationWorker() override;
  GenerationWorker(const GenerationWorker&) = delete;
  GenerationWorker& operator=(const GenerationWorker&) = delete;

  // The window's opening: binds and opens the tables, then surveys their texts' code page.
  void open() override;
  // One "&Gerar" with the code page chosen in the window. A run without open tables fails.
  void run(legacy::Codepage codepage) override;
  // The window's closing: closes the tables and releases the session.
  void close() override;
  // "Conferência": writes the reconciliation report of the directory beside CTB.TXT (or into
  // reportDirectory), comparing the texts in the code page of the last run.
  void conferir(std::string reportDirectory) override;

 private:
  void post(std::function<void()> job);
  void loop();

  legacy::FileIo& io_;
  std::string directory_;
  generator::Display& display_;
  legacy::ErrorReporter& errors_;
  Callbacks callbacks_;
  std::unique_ptr<generator::GenerationSession> session_;  // worker thread only
  legacy::Codepage lastCodepage_ = legacy::Codepage::None;  // worker thread only

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;  // last: started when everything above exists
};

}  // namespace desktop
