#pragma once
// The display interface of a run as a desktop window receives it. The run calls it on the worker
// thread; each call only updates a model under a lock and, for the first change since the window
// last took it, calls `wake`, with which the view posts itself a message. The view then takes
// everything at once on its own thread, at most once per RepaintPacer::kInterval, so a run
// that logs thousands of lines costs a handful of repaints, and what the view takes last is the
// run's exact final state.

#include <chrono>
#include <functional>
#include <mutex>

#include "desktop/generation_state.h"
#include "desktop/operator_answer.h"
#include "generator/display.h"
#include "generator/display_pace.h"

namespace desktop {

class DisplayCoalescer : public generator::Display {
 public:
  // wake: called on the run's thread, outside the lock. questions: where completionNotice() asks
  // and waits; the view takes the pending update before it shows a question, so the box stands
  // over the final state.
  DisplayCoalescer(std::function<void()> wake, OperatorQuestions& questions)
      : wake_(std::move(wake)), questions_(questions) {}

  // generator::Display, on the run's thread.
  void clearLog() override;
  void addLogLine(std::string_view line) override;
  void setCaption(std::string_view caption) override;
  void setBarMaximum(generator::Bar bar, std::int64_t maximum) override;
  void setBarPosition(generator::Bar bar, std::int64_t position) override;
  void advanceBar(generator::Bar bar) override;
  // Asks completionQuestion(warnings, losses) and returns when the operator has answered it.
  void completionNotice(std::int64_t warnings, const legacy::LossCount& losses) override;

  // View thread: everything since the previous take(). The next change calls wake again.
  DisplayUpdate take();

 private:
  template <class F>
  void update(F&& change);
  BarModel& bar(generator::Bar which) { return which == generator::Bar::Overall ? state_.overall : state_.table; }

  std::function<void()> wake_;
  OperatorQuestions& questions_;
  std::mutex mutex_;
  DisplayUpdate state_;
  bool woken_ = false;
};

// Paces repaints at most one per interval (the engine's pacer, which the console shares).
using generator::RepaintPacer;

}  // namespace desktop
