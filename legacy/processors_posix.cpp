/*
 * Counts the processors in the affinity mask, else takes the standard library's figure.
 */
#include "legacy/processors.h"

#include <sched.h>

#include <thread>

namespace legacy {

std::size_t processorsForThisProcess() {
#ifdef CPU_COUNT
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<std::size_t>(CPU_COUNT(&set));
#endif
  const unsigned n = std::thread::hardware_concurrency();
  // hardware_concurrency() returns 0 when it cannot tell.
  return n > 0 ? n : 1;
}

}  // namespace legacy
