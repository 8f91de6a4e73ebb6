#include "generator/codepage_survey.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "generator/company.h"
#include "generator/walk.h"
#include "legacy/paths.h"
#include "legacy/tables.h"

namespace generator {

namespace {

std::vector<std::string_view> textColumns(const legacy::TableDecl& decl) {
  std::vector<std::string_view> names;
  for (std::size_t i = 0; i < decl.columnCount; ++i) {
    if (decl.columns[i].kind == legacy::ColumnKind::Text) names.push_back(decl.columns[i].name);
  }
  return names;
}

class Survey {
 public:
  Survey(legacy::FileIo& io, const std::string& directory, SurveyLimits limits)
      : io_(io), directory_(directory), limits_(limits) {}

  // The table at `relative` (below the directory, matched as the run matches it), or nothing when
  // it is missing or cannot be read as a table.
  std::unique_ptr<legacy::DbfFile> open(const std::string& relative, const std::string& below = {}) {
    legacy::FileStatus status;
    return legacy::DbfFile::open(io_, legacy::resolvePath(io_, below.empty() ? directory_ : below, relative), false,
                                 status);
  }

  void sample(legacy::DbfFile& file, const legacy::TableDecl& decl) {
    const std::vector<std::string_view> columns = textColumns(decl);
    sample_.addTable(file, limits_.rowsPerTable, columns);
  }

  void sample(const std::string& relative, const legacy::TableDecl& decl) {
    if (auto file = open(relative)) sample(*file, decl);
  }

  // The register's rows as the run reads them, within the row limit.
  std::vector<QueEmpresa> companies(legacy::DbfFile& file) {
    std::vector<QueEmpresa> entries;
    legacy::RowDecoder decoder(legacy::EMPDOS::kDecl, file, legacy::Codepage::None);
    if (!decoder.missingColumn().empty()) return entries;
    legacy::EMPDOS row{};
    file.rewind();
    for (std::size_t n = 0; n < limits_.rowsPerTable && file.next(nullptr); ++n) {
      decoder.decode(row, file.record(), file.recordNumber(), nullptr);
      QueEmpresa e = entryFromRow(row);
      if (companyCodeFits(e)) entries.push_back(e);
    }
    std::stable_sort(entries.begin(), entries.end(), [](const QueEmpresa& a, const QueEmpresa& b) {
      return a.CODEMP.rounded(0).magnitude < b.CODEMP.rounded(0).magnitude;
    });
    return entries;
  }

  void companyTables(const std::vector<QueEmpresa>& entries) {
    std::size_t opened = 0, visited = 0;
    for (const QueEmpresa& e : entries) {
      if (opened >= limits_.companyTables || visited++ >= limits_.companies) break;
      // A company without its directory costs one look-up, not one per table.
      const std::string dir =
          legacy::withTrailingSeparator(legacy::resolvePath(io_, directory_, companyDirectoryName(e)));
      if (!io_.isDirectory(dir)) continue;
      const auto take = [&](const std::string& relative, const legacy::TableDecl& decl) {
        if (opened >= limits_.companyTables) return;
        if (auto file = open(relative, dir)) {
          ++opened;
          sample(*file, decl);
        }
      };
      if (walk::keepsOwnChart(e)) take(std::string(legacy::PLCDOS::kDecl.fileName), legacy::PLCDOS::kDecl);
      for (int year = kFirstJournalYear; year >= kLastJournalYear; --year) {
        take(legacy::joinPath(journalYearName(year), legacy::DIADOS::kDecl.fileName), legacy::DIADOS::kDecl);
      }
    }
  }

  legacy::CodepageSample& result() { return sample_; }

 private:
  legacy::FileIo& io_;
  const std::string& directory_;
  SurveyLimits limits_;
  legacy::CodepageSample sample_;
};

}  // namespace

std::string codepageDisagreement(legacy::Codepage used, const legacy::CodepageGuess& guess) {
  if (used == guess.page || std::find(guess.sameText.begin(), guess.sameText.end(), used) != guess.sameText.end()) {
    return {};
  }
  return "Atenção: os textos foram lidos em " + std::string(legacy::codepageLabel(used)) + ", mas parecem estar em " +
         std::string(legacy::codepageLabel(guess.page)) + " (página de código " + guess.reason + ")";
}

legacy::CodepageGuess surveyCodepage(legacy::FileIo& io, const std::string& directory, SurveyLimits limits) {
  Survey survey(io, directory, limits);
  std::vector<QueEmpresa> entries;
  if (auto file = survey.open(std::string(legacy::EMPDOS::kDecl.fileName))) {
    survey.sample(*file, legacy::EMPDOS::kDecl);
    entries = survey.companies(*file);
  }
  survey.sample(std::string(legacy::HISDOS::kDecl.fileName), legacy::HISDOS::kDecl);
  survey.sample(std::string(legacy::PLCDOS::kDecl.fileName), legacy::PLCDOS::kDecl);
  survey.companyTables(entries);
  return legacy::decideCodepage(survey.result());
}

}  // namespace generator
