#include "reconcile/texts.h"

#include <ctime>
#include <mutex>

namespace reconcile {

std::string localTimeText(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  // localtime's buffer is shared: the readers ask from several threads.
  static std::mutex buffer;
  const std::lock_guard<std::mutex> hold(buffer);
  const std::tm* local = std::localtime(&t);
  char text[32] = "";
  if (local != nullptr) std::strftime(text, sizeof text, "%d/%m/%Y %H:%M:%S", local);
  return text;
}

}  // namespace reconcile
