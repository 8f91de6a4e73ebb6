#pragma once
// One generation on the console, as `ctbgen DIR` runs it and `ctbgen --conferir --gerar DIR`
// before its reconciliation: the log on stdout, progress and errors on stderr, the session opened,
// run and closed.

#include <string>

#include "generator/run.h"
#include "legacy/file_io.h"

namespace cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailed = 1;
// Losses are warnings too: scripts written for "3 = completed with warnings" keep working, and the
// end of the log counts the losses apart.
inline constexpr int kExitWarnings = 3;

// Runs the generation of `directory` (admitted, with its trailing separator): kExitSuccess,
// kExitWarnings, or kExitFailed when it failed or a fatal table error ended it.
int generateOnConsole(const std::string& directory, const generator::RunOptions& options, legacy::FileIo& io);

}  // namespace cli
