#pragma once
// The run's directory admission on the console, for `ctbgen DIR` and `ctbgen --conferir DIR`.

#include <optional>
#include <string>
#include <string_view>

#include "legacy/file_io.h"

namespace cli {

// The admitted directory, with its trailing separator; nothing after the refusal has been
// written to stderr as the engine words it, followed by the directory as typed (the console has
// no entry that would show it).
std::optional<std::string> admitOnConsole(std::string_view typed, legacy::FileIo& io);

}  // namespace cli
