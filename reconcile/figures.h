#pragma once
// The figures of a reconciliation: the legacy tables as the generation run reads them beside the
// lines of CTB.TXT read back, per company and year of entry, down to the totals of each account.
// Amounts are exact integers of hundredths (centavos).

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/findings.h"
#include "reconcile/account_map.h"
#include "reconcile/line_check.h"
#include "reconcile/long_lists.h"
#include "reconcile/texts.h"

namespace reconcile {

// The entries of one year: the year of the entry's date (DTALAN), which is what a 550 line carries;
// 0 for entries without a date.
struct YearFigures {
  Pair<std::int64_t> entries;  // journal rows read / 550 lines found
  Pair<Cents> amount;          // sum of the amounts
  // Entries whose amount does not fit CTB.TXT's columns (the overflow mark): out of the sums.
  Pair<std::int64_t> amountsLost;
  AccountMap accounts;  // by account code without trailing blanks (Windows-1252)
  bool differs() const;
  // The accounts in code order, as the reports list them; only those that differ when
  // `differingOnly`.
  std::vector<const AccountMap::value_type*> sortedAccounts(bool differingOnly = false) const;
  AccountTotals& account(std::string_view code);
};

// What the run reports for a company while it reads and writes it: the same findings, every one.
struct Warnings {
  std::int64_t zeroValues = 0;    // numbers that could not be read, taken as 0
  std::int64_t missingDates = 0;  // dates that could not be read, taken as no date
  std::int64_t notFitting = 0;    // values that did not fit their columns
  std::int64_t other = 0;
  std::vector<legacy::Finding> findings;  // in the order read; legacy::describe words each as the run does
  std::int64_t total() const { return zeroValues + missingDates + notFitting + other; }
  // The losses the findings are: one each, a record each for those about whole records
  // (legacy::lossCount).
  std::int64_t losses() const;
};

struct CompanyFigures {
  std::string code;  // columns 4-8 of its 500 line, as the run writes them
  std::string name;  // UTF-8, without trailing blanks
  Pair<std::int64_t> companyLines;    // 500
  Pair<std::int64_t> representative;  // 506
  Pair<std::int64_t> history;         // HISTOR rows / 520 lines
  Pair<std::int64_t> chart;           // own PLCONTAS rows / 530 lines
  Pair<std::int64_t> standard;        // own LANPAD rows / 540 lines
  std::map<int, YearFigures> years;   // descending order is the report's; map keeps ascending
  // The journal tables read, by the year of their directory, with their rows; and the entries
  // whose date lies outside that year (or that have none), which a trial balance by year sees
  // elsewhere.
  std::map<int, std::int64_t> journalTables;
  std::int64_t entriesOutsideTheirYear = 0;
  // 550 lines whose date or amount cannot be read back: counted in the lines, not in a year's sums.
  std::int64_t unreadableEntries = 0;
  std::int64_t lineDifferences = 0;  // of the lines of this company
  Warnings warnings;
  bool differs() const;
};

// A file the reconciliation read, as the report's head names it.
struct FileFacts {
  std::string name;      // below the directory (UTF-8)
  std::int64_t size = -1;
  std::string modified;  // local time, "18/12/2026 21:05:03"
  std::optional<std::chrono::system_clock::time_point> written;  // the same, when known
  std::string sha256;    // hex; empty when it could not be read
  std::string error;     // why not
};

// A table of the legacy directory in the inventory: every table the walk reads, and every journal
// below a company directory that it does not. Its records by what became of them, and the lines
// the tables give CTB.TXT from it.
struct TableFound {
  std::string name;          // below the directory (UTF-8)
  std::int64_t counted = 0;  // the header's record count
  std::int64_t read = 0;     // live records read (in one reading of the table)
  std::int64_t deleted = 0;  // deleted records passed over, no loss
  std::int64_t notRead = 0;  // live records that reach no line: a loss
  std::string why;           // which were not read and why; empty when every one was
  std::int64_t lines = 0;    // lines the tables give CTB.TXT from it, over every reading
  bool operator==(const TableFound&) const = default;
};

struct Reconciliation {
  std::string directory;
  std::string checkedAt;       // local time the reconciliation began
  std::string programVersion;  // "ctbgen 1.0.0 (commit ...)", as ctbgen --version
  std::string codepageName;    // as --codepage names it, or "nenhuma"; and each table read in another
  std::vector<FileFacts> files;  // CTB.TXT, then every table read, in the order first read
  std::vector<TableFound> tables;  // the inventory: the tables read in the order first read, then the unread journals
  Pair<std::int64_t> chartStructure;  // 070: 1 expected
  Pair<std::int64_t> history;         // HISTOR rows / 080 lines
  Pair<std::int64_t> chart;           // PLCONTAS rows / 090 lines
  Pair<std::int64_t> standard;        // LANPAD rows / 100 lines
  Warnings generalWarnings;           // of the general tables and the register's header
  std::map<std::string, CompanyFigures> companies;  // by code
  // Lines of CTB.TXT that the line reader finds invalid (width, line end, type, a digit field, a
  // date, the two amounts of a 550 line, a fixed field), and company lines before any 500 line.
  std::int64_t invalidLines = 0;
  // The reader's sentence for each, the first ones (all of them unless `lists` holds more).
  std::vector<std::string> invalidSamples;
  // Every line of CTB.TXT set against the line the tables give now: what differs, in file order;
  // the first ones, all of them unless `lists` holds more.
  std::vector<LineDifference> lineDifferences;
  // Both lists whole, with their counts, when the check kept them: the spreadsheet lists them
  // from here. None: the two vectors above are the whole lists.
  std::shared_ptr<LongLists> lists;
  std::int64_t fileLines = 0;
  bool fileMissing = false;
  std::string fileError;  // CTB.TXT is there but could not be opened: the system's reason
  bool legacyFailed = false;  // a table could not be read to its end
  // The code pages the tables' texts were read in; what the texts themselves show (the page, its
  // certainty and evidence); and, when they look to be in another one, the sentence that says so
  // at the report's head.
  legacy::CodepagePlan codepage;
  std::string codepageFound;
  std::string codepageNote;
  std::vector<std::string> legacyErrors;
  // The tables written after CTB.TXT, by name, with the time each was written: their lines may
  // differ from CTB.TXT's because CTB.TXT is older, and a new generation is the remedy.
  std::map<std::string, std::string> tablesChangedAfter;

  bool allMatch() const;
  // Values that did not reach CTB.TXT as the tables hold them, over the general tables and every company.
  std::int64_t losses() const;
  // Totals over every company and year.
  Pair<std::int64_t> totalEntries() const;
  Pair<Cents> totalAmount() const;
  std::int64_t companiesWithDifferences() const;
  // Records of the inventory's tables that reach no line of CTB.TXT.
  std::int64_t recordsNotRead() const;
  // The lines the differences speak of: a changed line once however many of its fields changed,
  // every line of a run of missing or extra lines.
  std::int64_t linesThatDiffer() const;
  // Entries in the whole lists of differences and of invalid lines.
  std::int64_t differenceCount() const;
  std::int64_t invalidCount() const;
  // Why a difference, where it can be known: its table was written after CTB.TXT.
  std::string causeOf(const LineDifference& d) const;
};

// A finding that is a loss: a value that does not reach CTB.TXT as the tables hold it.
bool isLoss(const legacy::Finding& f);

}  // namespace reconcile
