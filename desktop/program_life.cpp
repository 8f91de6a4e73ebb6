/*
 * Orders the drag setting and the settings file around the program's normal and fatal ends.
 */
#include "desktop/program_life.h"

#include <cstdio>
#include <cstdlib>

namespace desktop {

void ProgramLife::start() {
  settings_.read();
  drag_.begin();
}

void ProgramLife::end() {
  if (ended_) return;
  ended_ = true;
  drag_.end();
  settings_.write();
}

void ProgramLife::endAfterFatal() {
  drag_.end();
  // _Exit runs no destructors or exit handlers, so buffered output is flushed first.
  std::fflush(nullptr);
  std::_Exit(1);
}

}  // namespace desktop
