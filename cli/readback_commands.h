#pragma once
// The read-back commands behind the dispatch of readback.h, and what they share: Portuguese help
// and the --codepage option. Each takes its own argv, whose [0] is the command word, and the file
// layer it reaches the files through.

#include <CLI/CLI.hpp>

#include <string>

#include "legacy/file_io.h"

namespace cli {

inline constexpr int kExitUsage = 2;
// A file that cannot be read to its end: the code of one that cannot be opened.
inline constexpr int kExitUnreadable = 2;

// CLI11 speaks English; the operator reads Portuguese: labels, help flag and error messages, for
// the generation's own grammar and for each read-back command.
void portugueseHelp(CLI::App& app);
// Accepts cp850, cp860, cp437 and auto, with the Portuguese message for anything else.
inline constexpr std::string_view kCodepageTypeName = "cp850|cp860|cp437|auto";
CLI::Validator codepageValidator();
inline constexpr const char* kReadbackCodepageHelp =
    "Página de código DOS das tabelas, a mesma da geração (auto: a que os textos\nmostram)";
void addCodepageOption(CLI::App& app, std::string& name, const std::string& help = kReadbackCodepageHelp);
// Parses the command's arguments: -1 to go on, else the exit code (0 after --help, 2 for a
// usage error, which has been told on stderr).
int parseArguments(CLI::App& app, int argc, char** argv);

int conferir(int argc, char** argv, legacy::FileIo& io);
int mostrar(int argc, char** argv, legacy::FileIo& io);
int comparar(int argc, char** argv, legacy::FileIo& io);
int validar(int argc, char** argv, legacy::FileIo& io);

}  // namespace cli
