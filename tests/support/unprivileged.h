#pragma once
// Test support: a program that a child run as another user (nobody) can start. The build may lie
// where only its owner can go (a checkout under root's home, mode 700): the child would fail to
// start it (exit 127). The program is copied once per test process into a folder of the system's
// temporary directory that everyone may search, and removed at the process's exit.
#ifndef _WIN32

#include <string>

namespace fixtures {

// The path of a copy of `program` that any user can run; `program` itself when the copy cannot
// be made (the child's exec then says why).
const std::string& reachableCopy(const std::string& program);

}  // namespace fixtures

#endif
