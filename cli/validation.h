#pragma once
// The check of ctbgen --validar on one file, apart from its options: every line by the layout of
// its record type and its place in the file, the invalid lines, the losses and the summaries
// written to a stream. A large file is read in two halves at once; the report is the one a single
// reading gives, byte for byte.

#include <cstdio>
#include <string>

#include "legacy/file_io.h"

namespace cli {

// WhenLarge: a file of four lines or more is read in two halves at once. Never: one reading only,
// the report the halves must give.
enum class Halves { WhenLarge, Never };

// Checks the file at `path` (opened through `io`) and writes the report to `out`: the exit code of
// --validar (0 valid, 1 invalid lines or a read error, 2 the file cannot be opened, 3 valid with
// losses).
int validateFile(const std::string& path, legacy::FileIo& io, std::FILE* out, Halves halves = Halves::WhenLarge);

}  // namespace cli
