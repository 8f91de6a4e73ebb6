/*
 * Keeps one generation session from open() to close(). After open(), a null session_ means that
 * the tables could not be opened, and the other slots rely on it: run() answers Failed at once
 * with zero counts, and close() still emits closed().
 */
#include "app/generation_worker.h"

namespace app {

GenerationWorker::GenerationWorker(std::string directory, generator::Display& display,
                                   legacy::ErrorReporter& errors)
    : directory_(std::move(directory)), display_(display), errors_(errors) {}

GenerationWorker::~GenerationWorker() = default;

void GenerationWorker::open() {
  session_ = std::make_unique<generator::GenerationSession>(directory_, display_, errors_);
  const bool ok = session_->open();
  if (!ok) session_.reset();
  emit opened(ok);
}

void GenerationWorker::run(legacy::Codepage codepage) {
  if (!session_) {
    emit finished(static_cast<int>(generator::RunResult::Status::Failed), 0, 0);
    return;
  }
  generator::RunOptions options;
  options.codepage = codepage;
  // Set anew before each run, so the code page may differ between runs of the same open session.
  session_->setOptions(options);
  const generator::RunResult result = session_->run();
  emit finished(static_cast<int>(result.status), result.warnings, result.lines);
}

void GenerationWorker::close() {
  if (session_) {
    session_->close();
    session_.reset();
  }
  emit closed();
}

}  // namespace app
