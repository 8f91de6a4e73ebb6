#pragma once
// What GravaLinha's one algorithm asks of the system it runs on, defined in grava_linha_posix.cpp
// or grava_linha_win32.cpp (CMake builds the one for the target).

#include <string>
#include <string_view>

namespace generator::grava_platform {

// Makes the name the system's open takes from a path without trailing blanks, and tells whether
// it is a port's. 0, or the system's error code for a path that cannot be opened as given (too
// long, empty, a NUL inside); it is never cut to fit.
int prepareTarget(std::string_view path, std::string& name, bool& portName);

// The error of a move to the end that a stream gives (a pipe, a terminal): it is written where
// it stands, as a port is.
bool cannotSeek(int code);

// The error of a creation that found the name taken.
bool alreadyExists(int code);

// The error of a write that was interrupted before it took anything and is to be made again.
bool interrupted(int code);

}  // namespace generator::grava_platform
