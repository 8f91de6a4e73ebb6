#pragma once
// The comparison of ctbgen --comparar, apart from its options: two files line by line and field by
// field. They are equal exactly when their bytes are, line ends and lines of any length included.

#include <cstdio>
#include <string>

#include "legacy/file_io.h"

namespace cli {

// Compares the files at pathA and pathB (opened through `io`): each differing field, line and line
// end to `out`; the summary after them, to `out` on a terminal, otherwise to `err`, as are the
// failures. The exit code of --comparar: 0 equal, 1 different, 2 a file that cannot be opened or
// read to its end.
int compareFiles(const std::string& pathA, const std::string& pathB, legacy::FileIo& io, std::FILE* out,
                 std::FILE* err);

}  // namespace cli
