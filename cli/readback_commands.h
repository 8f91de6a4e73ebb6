#pragma once
// The read-back commands behind the dispatch of readback.h, and what they share: Portuguese help
// and the --codepage option. Each takes its own argv, whose [0] is the command word.

#include <CLI/CLI.hpp>

#include <string>

namespace cli {

inline constexpr int kExitUsage = 2;

// CLI11 speaks English; the operator reads Portuguese: labels, help flag and error messages, for
// the generation's own grammar and for each read-back command.
void portugueseHelp(CLI::App& app);
// Accepts cp850, cp860, cp437 and auto, with the Portuguese message for anything else.
inline constexpr std::string_view kCodepageTypeName = "cp850|cp860|cp437|auto";
CLI::Validator codepageValidator();
void addCodepageOption(CLI::App& app, std::string& name);
// Parses the command's arguments: -1 to go on, else the exit code (0 after --help, 2 for a
// usage error, which has been told on stderr).
int parseArguments(CLI::App& app, int argc, char** argv);

int conferir(int argc, char** argv);
int mostrar(int argc, char** argv);
int comparar(int argc, char** argv);
int validar(int argc, char** argv);

}  // namespace cli
