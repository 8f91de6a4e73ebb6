#pragma once
// The rules of a run's walk over the legacy tables, for the run and for the reconciliation, which
// walks the same tables with a counting loop of its own: the output's name, where each table of a
// company and each journal year is, which companies keep their own chart, and the register's
// order. Built on the company directory rules of company.h.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "generator/company.h"
#include "legacy/tables.h"

namespace generator {

// The longest directory a run takes, in characters, its trailing separator included (the
// legacy system's GLO:DIRETORIO). A longer one is refused, never cut: a cut path names another
// directory, where tables would be created and CTB.TXT written.
inline constexpr std::size_t kDirectoryMaxLength = 299;
// True when the directory, with its trailing separator, fits in kDirectoryMaxLength characters
// (UTF-8 code points).
bool directoryFits(std::string_view directory);

}  // namespace generator

namespace generator::walk {

inline constexpr std::string_view kOutputName = "CTB.TXT";

// root: the chosen directory, with or without its trailing separator.
std::string outputPath(std::string_view root);
std::string rootTable(std::string_view root, const legacy::TableDecl& table);
// The five tables bound at the root, in the order a window opens them.
std::array<legacy::TableBase*, 5> rootTables(legacy::LegacyTables& tables);

// A company of plan type "I" (upper case only) gets the 520 lines, and its own chart and standard
// entries (530, 540) when its directory holds a chart.
bool keepsOwnChart(const QueEmpresa& entry);

// The company's directory, with its trailing separator; requires companyCodeFits.
std::string companyDirectory(std::string_view root, const QueEmpresa& entry);
std::string companyTable(std::string_view root, const QueEmpresa& entry, const legacy::TableDecl& table);
// The journal of one year, kFirstJournalYear down to kLastJournalYear.
std::string journal(std::string_view root, const QueEmpresa& entry, int year);

// What stands at `path`, a path of this walk below `root` (which it begins with), matched from
// the root case-insensitively as the tables are: the path found, and what the probe of it found.
struct Found {
  std::string path;
  legacy::Probe probe;
};
Found probeBelow(legacy::FileIo& io, const std::string& root, std::string_view path);

// The register's order: ascending code; entries of one code keep their physical order (a stable
// sort by this).
bool comesBefore(const QueEmpresa& a, const QueEmpresa& b);

}  // namespace generator::walk
