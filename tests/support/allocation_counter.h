#pragma once
// Counts the heap allocations of a test program, so that a test can show that something allocates
// nothing (or no more for more input). Linking a use of it into a program replaces the global
// operator new of that program with a counting one over malloc; a program that replaces operator
// new itself must not use it.

#include <cstdint>

namespace testkit {

// Allocations made through operator new so far.
std::int64_t allocationCount();

// Whether the counter counts in this program: one new/delete pair moves it by exactly one. A test
// asserts this first, so that it cannot pass on a counter that sees nothing.
bool allocationCounterCounts();

}  // namespace testkit
