#pragma once
// Files the benchmarks read and write, under one temporary directory removed at exit.

#include <cstdint>
#include <filesystem>
#include <string>

namespace bench {

// The benchmarks' own temporary directory (created on first use, removed when the program ends).
const std::filesystem::path& scratchDir();

// A journal table of `rows` generated entries, written once per program and size.
const std::filesystem::path& journalFile(std::uint64_t rows);

}  // namespace bench
