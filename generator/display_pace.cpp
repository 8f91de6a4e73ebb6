/*
 * Tells a caller how long it must still wait before its next redraw.
 */
#include "generator/display_pace.h"

namespace generator {

std::chrono::milliseconds RepaintPacer::due(Clock::time_point now) const {
  if (!last_) return std::chrono::milliseconds(0);
  // Rounds down: 49.9 ms counts as 49, so 1 ms of 50 remains.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - *last_);
  return elapsed >= interval_ ? std::chrono::milliseconds(0) : interval_ - elapsed;
}

}  // namespace generator
