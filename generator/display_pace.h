#pragma once
// What every front end keeps of the run's display calls for its progress bars, and how often it
// redraws them: one bar model and one pace for the console and both windows, whatever rate the
// run reports at.

#include <chrono>
#include <cstdint>
#include <optional>

namespace generator {

// A bar as the run sets it (setBarMaximum, setBarPosition, advanceBar): 64-bit, any values. A bar
// starts at 0 of 100.
struct BarModel {
  std::int64_t maximum = 100;
  std::int64_t position = 0;
  bool operator==(const BarModel&) const = default;
};

// Paces redraws: at most one per interval (kInterval unless told), however fast the run reports.
// due() is zero when a redraw may happen now, otherwise how long until it may (a window's
// single-shot timer; the console simply skips); drawn() records a redraw.
class RepaintPacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kInterval{50};  // 20 redraws a second

  explicit RepaintPacer(std::chrono::milliseconds interval = kInterval) : interval_(interval) {}

  std::chrono::milliseconds due(Clock::time_point now) const;
  void drawn(Clock::time_point now) { last_ = now; }

 private:
  std::chrono::milliseconds interval_;
  std::optional<Clock::time_point> last_;
};

}  // namespace generator
