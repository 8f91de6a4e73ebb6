/*
 * Folds the run's display calls into one shared model, which take() hands over as a single copy.
 * signalled_ links the two sides: update() sets it and emits pending() once, take() clears it.
 * barView() separately fits a bar's 64-bit counts into an int range.
 */
#include "app/display_bridge.h"

#include <algorithm>
#include <limits>

namespace app {
namespace {

QString fromUtf8(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// The signal is emitted outside the lock, so that a direct connection cannot deadlock on it.
template <class F>
void DisplayBridge::update(F&& change) {
  bool notify = false;
  {
    QMutexLocker lock(&mutex_);
    change();
    notify = !signalled_;
    signalled_ = true;
  }
  if (notify) emit pending();
}

void DisplayBridge::clearLog() {
  update([&] {
    state_.cleared = true;
    // Lines not yet taken go too: after A, a clear and B, the next take() returns cleared with
    // only B.
    state_.lines.clear();
  });
}

void DisplayBridge::addLogLine(std::string_view line) {
  update([&] { state_.lines.append(fromUtf8(line)); });
}

void DisplayBridge::setCaption(std::string_view caption) {
  update([&] { state_.caption = fromUtf8(caption); });
}

void DisplayBridge::setBarMaximum(generator::Bar which, std::int64_t maximum) {
  update([&] { bar(which).maximum = maximum; });
}

void DisplayBridge::setBarPosition(generator::Bar which, std::int64_t position) {
  update([&] { bar(which).position = position; });
}

void DisplayBridge::advanceBar(generator::Bar which) {
  update([&] { ++bar(which).position; });
}

// Emitted without the lock held, so the receiver can call take() while the run waits for it.
void DisplayBridge::completionNotice(std::int64_t warnings) { emit completionRequested(warnings); }

DisplayUpdate DisplayBridge::take() {
  QMutexLocker lock(&mutex_);
  DisplayUpdate out = state_;
  state_.cleared = false;
  state_.lines.clear();
  // Caption and lines are handed over once, but the bars stay, since advanceBar() counts on from
  // the last position.
  state_.caption.reset();
  signalled_ = false;
  return out;
}

BarView barView(const BarModel& model) {
  std::int64_t maximum = std::max<std::int64_t>(model.maximum, 0);
  std::int64_t value = std::clamp<std::int64_t>(model.position, 0, std::max<std::int64_t>(maximum, 1));
  if (maximum == 0) {
    // An empty range: nothing to do shows empty, any step beyond it full.
    return {1, value > 0 ? 1 : 0};
  }
  constexpr std::int64_t kLimit = std::numeric_limits<int>::max();
  if (maximum > kLimit) {
    // The + 1 keeps the quotient within int: 3,000,000,000 gives scale 2 and a maximum of
    // 1,500,000,000. Dividing the value by the same scale keeps a finished bar full.
    const std::int64_t scale = maximum / kLimit + 1;
    maximum /= scale;
    value /= scale;
  }
  return {static_cast<int>(maximum), static_cast<int>(value)};
}

}  // namespace app
