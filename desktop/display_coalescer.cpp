/*
 * Merges a run's display calls into one pending state that take() hands over whole; one mutex
 * guards that state and the woken flag.
 */
#include "desktop/display_coalescer.h"

namespace desktop {

// wake is called outside the lock, so that a view that takes at once cannot deadlock on it.
template <class F>
void DisplayCoalescer::update(F&& change) {
  bool notify = false;
  {
    std::lock_guard lock(mutex_);
    change();
    // True only for the first change after a take(): three log lines in a row give one wake.
    notify = !woken_;
    woken_ = true;
  }
  if (notify && wake_) wake_();
}

void DisplayCoalescer::clearLog() {
  update([&] {
    state_.cleared = true;
    state_.lines.clear();
  });
}

void DisplayCoalescer::addLogLine(std::string_view line) {
  update([&] { state_.lines.emplace_back(line); });
}

void DisplayCoalescer::setCaption(std::string_view caption) {
  update([&] { state_.caption.emplace(caption); });
}

void DisplayCoalescer::setBarMaximum(generator::Bar which, std::int64_t maximum) {
  update([&] { bar(which).maximum = maximum; });
}

void DisplayCoalescer::setBarPosition(generator::Bar which, std::int64_t position) {
  update([&] { bar(which).position = position; });
}

void DisplayCoalescer::advanceBar(generator::Bar which) {
  update([&] { ++bar(which).position; });
}

void DisplayCoalescer::completionNotice(std::int64_t warnings, const legacy::LossCount& losses) {
  // Bypasses update(), so mutex_ is not held and the view can still take() while the run waits.
  questions_.ask(completionQuestion(warnings, losses));
}

DisplayUpdate DisplayCoalescer::take() {
  std::lock_guard lock(mutex_);
  DisplayUpdate out;
  out.cleared = state_.cleared;
  out.lines.swap(state_.lines);
  out.caption.swap(state_.caption);
  // The bars are copied, not reset, since advanceBar() counts on from the kept position: 5 taken,
  // then one advance, gives 6.
  out.overall = state_.overall;
  out.table = state_.table;
  state_.cleared = false;
  state_.caption.reset();
  woken_ = false;
  return out;
}

}  // namespace desktop
