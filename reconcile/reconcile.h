#pragma once
// The figures of a reconciliation: the legacy tables as the generation run reads them beside the
// lines of CTB.TXT read back, per company and year of entry, down to the totals of each account.
// Amounts are exact integers of hundredths (centavos).

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "legacy/codepage.h"
#include "legacy/file_io.h"

namespace reconcile {

__extension__ typedef __int128 Cents;

// One figure on both sides.
template <class T>
struct Pair {
  T legacy{};
  T file{};
  bool differs() const { return legacy != file; }
};

struct AccountTotals {
  Pair<Cents> debit;   // entries with the account as CTADEB
  Pair<Cents> credit;  // entries with the account as CTACRE
  Cents legacyBalance() const { return debit.legacy - credit.legacy; }
  Cents fileBalance() const { return debit.file - credit.file; }
  bool differs() const { return debit.differs() || credit.differs(); }
};

// Account codes hash as views, so that a line's account is looked up without a copy.
struct AccountHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using AccountMap = std::unordered_map<std::string, AccountTotals, AccountHash, std::equal_to<>>;

// The entries of one year: the year of the entry's date (DTALAN), which is what a 550 line carries;
// 0 for entries without a date.
struct YearFigures {
  Pair<std::int64_t> entries;  // journal rows read / 550 lines found
  Pair<Cents> amount;          // sum of the amounts
  AccountMap accounts;  // by account code without trailing blanks (Windows-1252)
  bool differs() const;
  // The accounts in code order, as the reports list them.
  std::vector<const AccountMap::value_type*> sortedAccounts() const;
  AccountTotals& account(std::string_view code);
};

// What the run reports for a company while it reads and writes it, by kind.
struct Warnings {
  std::int64_t zeroValues = 0;    // numbers that could not be read, taken as 0
  std::int64_t missingDates = 0;  // dates that could not be read, taken as no date
  std::int64_t notFitting = 0;    // values that did not fit their columns
  std::int64_t other = 0;
  std::vector<std::string> messages;  // UTF-8, as the run words them (kept up to a limit)
  std::int64_t total() const { return zeroValues + missingDates + notFitting + other; }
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
  Warnings warnings;
  bool differs() const;
};

struct Reconciliation {
  std::string directory;
  Pair<std::int64_t> chartStructure;  // 070: 1 expected
  Pair<std::int64_t> history;         // HISTOR rows / 080 lines
  Pair<std::int64_t> chart;           // PLCONTAS rows / 090 lines
  Pair<std::int64_t> standard;        // LANPAD rows / 100 lines
  Warnings generalWarnings;           // of the general tables and the register's header
  std::map<std::string, CompanyFigures> companies;  // by code
  // Lines of CTB.TXT that the line reader finds invalid (width, line end, type, a digit field, a
  // date, the two amounts of a 550 line, a fixed field), and company lines before any 500 line.
  std::int64_t invalidLines = 0;
  std::vector<std::string> invalidSamples;  // the reader's sentence for the first few
  std::int64_t fileLines = 0;
  bool fileMissing = false;
  std::string fileError;  // CTB.TXT is there but could not be opened: the system's reason
  bool legacyFailed = false;  // a table could not be read to its end
  // The code page the tables' texts were read in, and, when the texts look to be in another one,
  // the sentence that says so at the report's head.
  legacy::Codepage codepage = legacy::Codepage::None;
  std::string codepageNote;
  std::vector<std::string> legacyErrors;

  bool allMatch() const;
  // Totals over every company and year.
  Pair<std::int64_t> totalEntries() const;
  Pair<Cents> totalAmount() const;
  std::int64_t companiesWithDifferences() const;
};

// Reads both sides, through `io`, which several threads use at once. directory: the root
// directory of the legacy tables, where CTB.TXT is. Tables are only read: a missing table counts
// as empty and is not created.
Reconciliation reconcileDirectory(const std::string& directory, legacy::Codepage codepage,
                                  legacy::FileIo& io = legacy::systemFileIo());

// The two halves, for tests and for comparing a CTB.TXT kept elsewhere.
void readLegacy(Reconciliation& r, const std::string& directory, legacy::Codepage codepage, legacy::FileIo& io);
void readIntegrationFile(Reconciliation& r, const std::string& path, legacy::FileIo& io = legacy::systemFileIo());

// 1234567.89 as the accountant writes it: "1.234.567,89"; negative with a leading '-'.
std::string formatCents(Cents value);

}  // namespace reconcile
