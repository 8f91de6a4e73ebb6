#pragma once
// How many processors this process may run on: those of its affinity, which a machine's total
// overstates when the process is held to a few (taskset, a job object, a container).

#include <cstddef>

namespace legacy {

// At least 1.
std::size_t processorsForThisProcess();

}  // namespace legacy
