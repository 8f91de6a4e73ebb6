// The processors a process may use are those it is held to, not the machine's.

#include "legacy/processors.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include "legacy/windows_api.h"
#else
#include <sched.h>
#endif

namespace {

TEST(Processors, AreThoseTheProcessIsHeldTo) {
  const std::size_t all = legacy::processorsForThisProcess();
  EXPECT_GE(all, 1u);
#ifdef _WIN32
  DWORD_PTR process = 0, system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  const DWORD_PTR one = process & (~process + 1);  // the lowest processor it has
  ASSERT_TRUE(SetProcessAffinityMask(GetCurrentProcess(), one));
  EXPECT_EQ(legacy::processorsForThisProcess(), 1u);
  SetProcessAffinityMask(GetCurrentProcess(), process);
#else
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  EXPECT_EQ(legacy::processorsForThisProcess(), 1u);
  sched_setaffinity(0, sizeof before, &before);
#endif
  EXPECT_EQ(legacy::processorsForThisProcess(), all);
}

}  // namespace
