#pragma once
// What GravaLinha's one algorithm asks of the system it runs on beyond the file layer, defined in
// grava_linha_posix.cpp or grava_linha_win32.cpp (CMake builds the one for the target).

#include <string>
#include <string_view>

#include "legacy/file_io.h"

namespace generator::grava_platform {

// Makes the name the system's open takes from a path without trailing blanks, and tells whether
// it is a port's. Fails, as an open of it would, for a path that cannot be opened as given (too
// long, empty, a NUL inside); it is never cut to fit.
legacy::FileStatus prepareTarget(std::string_view path, std::string& name, bool& portName);

}  // namespace generator::grava_platform
