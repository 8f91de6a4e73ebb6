#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generator/company.h"
#include "generator/inventory.h"
#include "generator/run.h"
#include "legacy/processors.h"
#include "reconcile/legacy_reader.h"
#include "reconcile/merge.h"
#include "reconcile/reconcile.h"

namespace reconcile {

namespace {

// Ends a segment of the tables' lines however its reader ends, so the line check never waits for
// lines that will not come.
struct SegmentEnd {
  ExpectedLines::Segment* segment;
  ~SegmentEnd() {
    if (segment != nullptr) segment->finish();
  }
};

// The journals below the company directories that the walk does not read: each a loss of its
// live records, as the run gives it, and a row of the inventory.
void takeInventory(Reconciliation& r, const std::string& root, legacy::FileIo& base,
                   const std::vector<LegacyReader::Entry>& entries, const std::string& registerPath) {
  ReadOnlyIo io(base);
  std::set<std::string> walked;
  for (const LegacyReader::Entry& e : entries)
    if (generator::companyCodeFits(e.data)) walked.insert(generator::companyDirectoryName(e.data));
  std::optional<std::set<std::string>> deletedRows;
  const auto deleted = [&](const std::string& name) {
    if (!deletedRows) deletedRows = generator::deletedRowDirectories(io, registerPath);
    return deletedRows->count(name) > 0;
  };
  for (const generator::UnwalkedJournal& j : generator::unwalkedJournals(io, root, walked, deleted)) {
    const std::optional<legacy::Finding> f = generator::unwalkedJournalFinding(io, j);
    if (!f) continue;
    addFinding(r.generalWarnings, *f);
    const auto n = [&](std::size_t i) { return static_cast<std::int64_t>(f->counts[i]); };
    r.tables.push_back(TableFound{legacy::visibleText(j.path.substr(root.size())), n(0), 0, n(2), n(1),
                                  legacy::whyNotRead(*f), 0});
  }
}

}  // namespace

void readLegacy(Reconciliation& r, const std::string& directory, const legacy::CodepagePlan& codepage, legacy::FileIo& io,
                ExpectedLines* lines, bool fingerprints) {
  struct AllAdded {
    ExpectedLines* lines;
    ~AllAdded() {
      if (lines != nullptr) lines->noMoreSegments();
    }
  } allAdded{lines};
  ExpectedLines::Segment* generalLines = lines != nullptr ? &lines->addSegment() : nullptr;
  std::vector<LegacyReader::Entry> entries;
  std::set<std::string> headersSeen;
  TablesRead tablesRead;
  std::string registerPath, registerName;
  {
    const SegmentEnd end{generalLines};
    LegacyReader general(r, directory, codepage, io, lines, generalLines, tablesRead);
    entries = general.readGeneral();
    headersSeen = general.headersSeen();
    general.tableFacts(fingerprints);
    registerPath = general.registerPath();
    registerName = general.registerName();
  }
  // Companies of different codes share no table: a few readers, each with its own tables, take a
  // stretch of the register each, in the run's order, and their figures are added by code. A code
  // given twice in the register names the same directory; its entries stand together in that
  // order, so they go to one reader: a header warning of its tables is then given once, as the
  // run gives it, however many readers.
  const std::size_t cores = std::clamp<std::size_t>(legacy::processorsForThisProcess(), 1, 8);
  const std::size_t workers = std::max<std::size_t>(1, std::min(cores, entries.size() / 4));
  std::vector<std::size_t> start(workers + 1, entries.size());
  start[0] = 0;
  for (std::size_t k = 1; k < workers; ++k) {
    std::size_t at = std::max(start[k - 1], entries.size() * k / workers);
    while (at > start[k - 1] && at < entries.size() && entries[at].code == entries[at - 1].code) ++at;
    start[k] = at;
  }
  std::vector<ExpectedLines::Segment*> segments(workers, nullptr);
  if (lines != nullptr)
    for (ExpectedLines::Segment*& s : segments) s = &lines->addSegment();
  std::vector<Reconciliation> parts(workers);
  std::vector<std::thread> threads;
  const auto work = [&](std::size_t k) {
    const SegmentEnd end{segments[k]};
    LegacyReader reader(parts[k], directory, codepage, io, lines, segments[k], tablesRead);
    reader.headersSeen() = headersSeen;
    for (std::size_t e = start[k]; e < start[k + 1]; ++e) reader.readCompany(entries[e], parts[k].companies[entries[e].code]);
    reader.tableFacts(fingerprints);
  };
  for (std::size_t k = 1; k < workers; ++k) threads.emplace_back(work, k);
  work(0);
  for (std::thread& t : threads) t.join();
  for (FileFacts& f : tablesRead.take()) r.files.push_back(std::move(f));
  for (Reconciliation& part : parts) {
    for (auto& [code, c] : part.companies) addLegacySide(r.companies[code], std::move(c));
    addTablesFound(r.tables, std::move(part.tables));
    r.legacyFailed = r.legacyFailed || part.legacyFailed;
    r.legacyErrors.insert(r.legacyErrors.end(), part.legacyErrors.begin(), part.legacyErrors.end());
  }
  // The register's lines are its companies' 500 and 506 lines.
  for (TableFound& t : r.tables)
    if (!registerName.empty() && t.name == registerName)
      for (const auto& [code, c] : r.companies) t.lines += c.companyLines.legacy + c.representative.legacy;
  takeInventory(r, generator::withTrailingSeparator(directory), io, entries, registerPath);
}

}  // namespace reconcile
