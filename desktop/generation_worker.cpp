/*
 * Runs the generation as a queue of jobs on one thread. The public methods only post closures;
 * loop() takes them in order, and each hands its result to its callback if one is set. The mutex
 * guards just the queue and the stop flag, since session_ and lastCodepage_ are used inside jobs
 * and need no lock.
 */
#include "desktop/generation_worker.h"

#include "generator/codepage_survey.h"

namespace desktop {

GenerationWorker::GenerationWorker(legacy::FileIo& io, std::string directory, generator::Display& display,
                                   legacy::ErrorReporter& errors, Callbacks callbacks)
    : io_(io),
      directory_(std::move(directory)),
      display_(display),
      errors_(errors),
      callbacks_(std::move(callbacks)),
      thread_([this] { loop(); }) {}

GenerationWorker::~GenerationWorker() {
  // The tables belong to the worker thread: they are closed there, after whatever is queued.
  post([this] { session_.reset(); });
  {
    // Set under the mutex so the worker can't miss the wake-up between testing its condition and
    // going to sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void GenerationWorker::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  wake_.notify_one();
}

void GenerationWorker::loop() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      // Stopping alone doesn't end the loop: it returns once the queue is empty, so the
      // destructor's closing job still runs.
      if (jobs_.empty()) return;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Called without the lock, so post() doesn't have to wait for a long run.
    job();
  }
}

void GenerationWorker::open() {
  post([this] {
    session_ = std::make_unique<generator::GenerationSession>(directory_, display_, errors_, generator::RunOptions{}, io_);
    const bool ok = session_->open();
    // With the session gone, a later run() reports Failed instead of using tables that didn't
    // open.
    if (!ok) session_.reset();
    if (callbacks_.opened) callbacks_.opened(ok);
    // After the window is shown: the survey reads only a sample, and nothing waits for it but
    // the suggestion beside the choice.
    if (ok && callbacks_.detected) callbacks_.detected(generator::surveyCodepage(io_, directory_));
  });
}

void GenerationWorker::run(legacy::Codepage codepage) {
  post([this, codepage] {
    generator::RunResult result;
    if (!session_) {
      result.status = generator::RunResult::Status::Failed;
    } else {
      generator::RunOptions options;
      options.codepage = codepage;
      lastCodepage_ = codepage;
      session_->setOptions(options);
      result = session_->run();
    }
    if (callbacks_.finished) callbacks_.finished(result);
  });
}

void GenerationWorker::close() {
  post([this] {
    if (session_) session_->close();
    session_.reset();
    if (callbacks_.closed) callbacks_.closed();
  });
}

void GenerationWorker::conferir(std::string reportDirectory) {
  post([this, reportDirectory = std::move(reportDirectory)] {
    // Needs no session; until a run has set it, the code page is None.
    reconcile::ConferenciaResult result = reconcile::writeConferencia(directory_, lastCodepage_, reportDirectory, io_);
    if (callbacks_.reported) callbacks_.reported(std::move(result));
  });
}

}  // namespace desktop
