#pragma once
// The in-memory file system of the fuzz targets, so that a run touches no disk and every input can
// be replayed exactly: the test kit's own (tests/support/fake_io.h).

#include "tests/support/fake_io.h"

namespace fuzzing {

using testkit::MemoryFileIo;

}  // namespace fuzzing
