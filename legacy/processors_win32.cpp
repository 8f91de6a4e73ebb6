/*
 * Counts the processors in the process affinity mask, else takes the standard library's figure.
 */
#include "legacy/processors.h"

#include "legacy/windows_api.h"

#include <bitset>
#include <thread>

namespace legacy {

std::size_t processorsForThisProcess() {
  DWORD_PTR process = 0, system = 0;
  // A mask of 0 can mean threads in several processor groups.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return std::bitset<sizeof process * 8>(process).count();
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace legacy
