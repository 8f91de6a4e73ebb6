/*
 * Puts together figures that were read apart. Most figures hold a legacy and a file value, kept
 * separate so that the two sides can be compared afterwards. Legacy values are summed, because
 * several parts may add to one company; file values are assigned, because one reader gives them
 * whole. A company or year known to one side alone still gets an entry, so it can show as a
 * difference.
 */
#include "reconcile/merge.h"

#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "reconcile/legacy_reader.h"

namespace reconcile {

void addLegacySide(CompanyFigures& into, CompanyFigures&& from) {
  // An empty code marks a company not filled yet: the first part names it, later ones only add
  // figures.
  if (into.code.empty()) {
    into.code = from.code;
    into.name = from.name;
  }
  into.companyLines.legacy += from.companyLines.legacy;
  into.representative.legacy += from.representative.legacy;
  into.history.legacy += from.history.legacy;
  into.chart.legacy += from.chart.legacy;
  into.standard.legacy += from.standard.legacy;
  into.entriesOutsideTheirYear += from.entriesOutsideTheirYear;
  for (const auto& [year, rows] : from.journalTables) into.journalTables[year] += rows;
  merge(into.warnings, std::move(from.warnings));
  // A company is read by one reader: its years are taken as they are, not copied account by
  // account, so that a large register's trial balance is never held twice.
  if (into.years.empty()) {
    // Takes each year whole, file values included. The sums above must come first, because this
    // branch returns.
    into.years = std::move(from.years);
    return;
  }
  for (auto& [year, fy] : from.years) {
    YearFigures& y = into.years[year];
    y.entries.legacy += fy.entries.legacy;
    y.amount.legacy += fy.amount.legacy;
    y.amountsLost.legacy += fy.amountsLost.legacy;
    for (auto& [account, fa] : fy.accounts) {
      AccountTotals& a = y.account(account);
      a.debit.legacy += fa.debit.legacy;
      a.credit.legacy += fa.credit.legacy;
    }
  }
}

void addTablesFound(std::vector<TableFound>& into, std::vector<TableFound>&& from) {
  // Holds positions, not pointers, since push_back may move the vector's elements.
  std::map<std::string, std::size_t> place;
  for (std::size_t i = 0; i < into.size(); ++i) place.emplace(into[i].name, i);
  for (TableFound& t : from) {
    // into.size() is the position a new table will take. With 3 tables in `into`, a new name is
    // given 3; if `from` repeats that name, the lookup finds 3 and adds the lines there.
    if (const auto [it, added] = place.try_emplace(t.name, into.size()); !added) {
      into[it->second].lines += t.lines;
    } else {
      into.push_back(std::move(t));
    }
  }
}

void mergeFileSide(Reconciliation& into, Reconciliation&& from) {
  const auto take = [](auto& to, const auto& p) { to.file = p.file; };
  take(into.chartStructure, from.chartStructure);
  take(into.history, from.history);
  take(into.chart, from.chart);
  take(into.standard, from.standard);
  into.invalidLines = from.invalidLines;
  into.invalidSamples = std::move(from.invalidSamples);
  into.lineDifferences = std::move(from.lineDifferences);
  into.lists = std::move(from.lists);
  // Inserted at the front, so the file side's facts come before those of the tables.
  into.files.insert(into.files.begin(), std::make_move_iterator(from.files.begin()),
                    std::make_move_iterator(from.files.end()));
  into.fileLines = from.fileLines;
  into.fileMissing = from.fileMissing;
  into.fileError = std::move(from.fileError);
  for (auto& [code, f] : from.companies) {
    CompanyFigures& c = into.companies[code];
    // The name read from CTB.TXT is used only when the legacy side gave no such company.
    if (c.code.empty()) {
      c.code = code;
      c.name = f.name;
    }
    take(c.companyLines, f.companyLines);
    take(c.representative, f.representative);
    take(c.history, f.history);
    take(c.chart, f.chart);
    take(c.standard, f.standard);
    c.unreadableEntries = f.unreadableEntries;
    for (auto& [year, fy] : f.years) {
      YearFigures& y = c.years[year];
      take(y.entries, fy.entries);
      take(y.amount, fy.amount);
      take(y.amountsLost, fy.amountsLost);
      for (auto& [account, fa] : fy.accounts) {
        AccountTotals& a = y.account(account);
        take(a.debit, fa.debit);
        take(a.credit, fa.credit);
      }
    }
  }
}

}  // namespace reconcile
