#include <memory>
#include <optional>
#include <utility>
#include <string>

#include "generator/line_reader.h"
#include "generator/records.h"
#include "generator/walk.h"
#include "legacy/codepage.h"
#include "reconcile/file_facts.h"
#include "reconcile/line_check.h"
#include "reconcile/line_columns.h"
#include "reconcile/reconcile.h"

namespace reconcile {

namespace {

// An invalid line: counted, its sentence kept whole for the spreadsheet and among the first ones.
void addInvalid(Reconciliation& r, std::string sentence) {
  ++r.invalidLines;
  r.lists->addInvalid(sentence);
  if (r.invalidSamples.size() < r.lists->bounds().sample) r.invalidSamples.push_back(std::move(sentence));
}

// Both lists are whole: their first entries become the reconciliation's.
void closeLists(Reconciliation& r) {
  r.lists->close();
  r.lineDifferences = r.lists->sampleDifferences();
}

}  // namespace

void readIntegrationFile(Reconciliation& r, const std::string& path, legacy::FileIo& io, ExpectedLines* lines,
                         bool fingerprints) {
  legacy::FileStatus status;
  const std::unique_ptr<legacy::ReadFile> file = io.open(path, false, status);
  if (!r.lists) r.lists = std::make_shared<LongLists>();
  std::optional<LineCheck> check;
  if (lines != nullptr) check.emplace(*lines, *r.lists);
  if (!file) {
    if (status.error == legacy::FileError::NotFound) {
      r.fileMissing = true;
    } else {
      r.fileError = status.text;
    }
    // Nothing to set the tables' lines against: the report says why.
    if (check) check->drain();
    closeLists(r);
    return;
  }
  // CTB.TXT's fingerprint is taken from the bytes the check reads.
  FingerprintingFile fingerprinted(*file);
  // The check is told each line before it is read: a line equal to the tables' line is one the
  // generator writes, and only its values are read (the trial balance below stays the file's own).
  generator::LineReader reader(fingerprints ? static_cast<legacy::ReadFile&>(fingerprinted) : *file,
                               std::size_t{1} << 20, check ? &*check : nullptr);
  generator::ReadLine line;
  CompanyFigures* company = nullptr;
  // With the tables' lines at hand, a line's problem is named once the check has settled the line.
  const auto takeProblems = [&] {
    for (std::string& problem : check->takeProblems()) addInvalid(r, std::move(problem));
  };
  while (reader.next(line)) {
    std::string problem = line.valid() ? std::string() : generator::describeProblem(line.problems().front());
    if (check) {
      check->fileLine(line, std::move(problem));
      takeProblems();
    } else if (!problem.empty()) {
      addInvalid(r, std::move(problem));
    }
    // An invalid line still counts where the fields its figures need were read; a line of an
    // unknown type or of the wrong width has no fields.
    if (line.fields().empty()) continue;
    const generator::RecordType type = line.type();
    if (type == generator::RecordType::k070) {
      ++r.chartStructure.file;
    } else if (type == generator::RecordType::k080) {
      ++r.history.file;
    } else if (type == generator::RecordType::k090) {
      ++r.chart.file;
    } else if (type == generator::RecordType::k100) {
      ++r.standard.file;
    } else if (type == generator::RecordType::k500) {
      const std::string code(at(line.text(), kCompanyCode));
      company = &r.companies[code];
      if (company->code.empty()) {
        company->code = code;
        company->name = legacy::windows1252ToUtf8(trimRight(at(line.text(), kCompanyName)));
      }
      ++company->companyLines.file;
    } else if (company == nullptr) {
      // A company's line before any 500 line belongs to no company: counted as invalid above
      // when the reader saw it so, else here.
      if (line.valid()) {
        addInvalid(r, "Linha " + std::to_string(line.number()) + ": registro " +
                          std::string(generator::typeCode(type)) + " antes de qualquer registro 500.");
      }
    } else if (type == generator::RecordType::k506) {
      ++company->representative.file;
    } else if (type == generator::RecordType::k520) {
      ++company->history.file;
    } else if (type == generator::RecordType::k530) {
      ++company->chart.file;
    } else if (type == generator::RecordType::k540) {
      ++company->standard.file;
    } else if (type == generator::RecordType::k550) {
      // The fields of a 550 line stand in the order of its layout.
      const generator::ReadField* date = &line.fields()[kEntryDateField];
      const generator::ReadField* amount = &line.fields()[kAmountField];
      const bool lost = amount->mark == generator::FormatProblem::Overflow;
      if (!date->valid || (!amount->valid && !lost)) {
        ++company->unreadableEntries;
        continue;
      }
      YearFigures& y = company->years[date->kind == generator::ValueKind::Date ? date->date.year : 0];
      ++y.entries.file;
      if (lost) {
        ++y.amountsLost.file;
        continue;
      }
      y.amount.file += amount->number;
      y.account(trimRight(at(line.text(), kDebit))).debit.file += amount->number;
      y.account(trimRight(at(line.text(), kCredit))).credit.file += amount->number;
    }
  }
  r.fileLines = static_cast<std::int64_t>(reader.lines());
  if (check) {
    check->finish(reader.lines());
    takeProblems();
  }
  r.files.insert(r.files.begin(), factsOf(io, path, std::string(generator::walk::kOutputName), *file,
                                           fingerprints ? &fingerprinted : nullptr));
  if (reader.readFailed()) {
    addInvalid(r, "Erro de leitura depois da linha " + std::to_string(reader.lines()) +
                      ": o restante do arquivo não foi lido.");
  }
  closeLists(r);
}

}  // namespace reconcile
