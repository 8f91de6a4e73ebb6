// The questions the reports ask of the figures: what differs, and the totals.
#include "reconcile/figures.h"

#include <algorithm>

namespace reconcile {

// Returns pointers into `accounts`, not copies, so the result must not outlive this object. The
// sort gives the reports code order without relying on the order in which the map is walked.
std::vector<const AccountMap::value_type*> YearFigures::sortedAccounts(bool differingOnly) const {
  std::vector<const AccountMap::value_type*> out;
  if (!differingOnly) out.reserve(accounts.size());
  for (const auto& a : accounts)
    if (!differingOnly || a.second.differs()) out.push_back(&a);
  std::sort(out.begin(), out.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
  return out;
}

AccountTotals& YearFigures::account(std::string_view code) { return accounts[code]; }

bool YearFigures::differs() const {
  // Lost amounts are left out of the sums, so the sums can agree while the count of lost ones does
  // not; hence its own test.
  if (entries.differs() || amount.differs() || amountsLost.differs()) return true;
  return std::any_of(accounts.begin(), accounts.end(), [](const auto& a) { return a.second.differs(); });
}

bool CompanyFigures::differs() const {
  // One unreadable 550 line is enough: it is missing from the year's sums, whatever the other
  // counts say.
  if (lineDifferences != 0 || unreadableEntries != 0) return true;
  if (companyLines.differs() || representative.differs() || history.differs() || chart.differs() ||
      standard.differs())
    return true;
  return std::any_of(years.begin(), years.end(), [](const auto& y) { return y.second.differs(); });
}

bool Reconciliation::allMatch() const {
  // These come first because a missing file or a table cut short can leave figures that agree only
  // for want of data. Losses are not tested: a run can match and still have some.
  if (fileMissing || !fileError.empty() || legacyFailed || invalidLines != 0 || differenceCount() != 0) return false;
  if (chartStructure.differs() || history.differs() || chart.differs() || standard.differs()) return false;
  return companiesWithDifferences() == 0;
}

bool isLoss(const legacy::Finding& f) { return legacy::lossOf(f.kind) != legacy::Loss::None; }

std::int64_t Warnings::losses() const {
  std::int64_t n = 0;
  for (const legacy::Finding& f : findings) n += legacy::lossCount(f);
  return n;
}

std::int64_t Reconciliation::recordsNotRead() const {
  std::int64_t n = 0;
  for (const TableFound& t : tables) n += t.notRead;
  return n;
}

std::int64_t Reconciliation::losses() const {
  std::int64_t n = generalWarnings.losses();
  for (const auto& [code, c] : companies) n += c.warnings.losses();
  return n;
}

Pair<std::int64_t> Reconciliation::totalEntries() const {
  Pair<std::int64_t> p;
  for (const auto& [code, c] : companies) {
    // These lines belong to no year, so nothing is counted twice: 9 lines in the years and 1
    // unreadable make 10 in the file, against 10 journal rows.
    p.file += c.unreadableEntries;  // 550 lines all the same
    for (const auto& [year, y] : c.years) {
      p.legacy += y.entries.legacy;
      p.file += y.entries.file;
    }
  }
  return p;
}

Pair<Cents> Reconciliation::totalAmount() const {
  Pair<Cents> p;
  for (const auto& [code, c] : companies)
    for (const auto& [year, y] : c.years) {
      p.legacy += y.amount.legacy;
      p.file += y.amount.file;
    }
  return p;
}

std::int64_t Reconciliation::companiesWithDifferences() const {
  return std::count_if(companies.begin(), companies.end(), [](const auto& c) { return c.second.differs(); });
}

std::int64_t Reconciliation::differenceCount() const {
  // The vector may hold only the first differences, so the count comes from `lists` whenever it
  // exists.
  return lists ? lists->differences() : static_cast<std::int64_t>(lineDifferences.size());
}

std::int64_t Reconciliation::invalidCount() const {
  return lists ? lists->invalid() : static_cast<std::int64_t>(invalidSamples.size());
}

std::string Reconciliation::causeOf(const LineDifference& d) const {
  // An empty answer means only that the table is not among those written after CTB.TXT.
  const auto changed = tablesChangedAfter.find(d.source);
  if (changed == tablesChangedAfter.end()) return {};
  return "a tabela " + d.source + " foi alterada depois da geração, em " + changed->second;
}

std::int64_t Reconciliation::linesThatDiffer() const {
  if (lists) return lists->linesThatDiffer();
  std::int64_t n = 0;
  const LineDifference* previous = nullptr;
  for (const LineDifference& d : lineDifferences) {
    const bool sameLine = previous != nullptr && previous->kind == LineDifference::Kind::Field &&
                          d.kind == LineDifference::Kind::Field && previous->line == d.line;
    if (!sameLine) n += static_cast<std::int64_t>(d.count);
    // Moved on even when nothing was added, so a third field of the same line is also recognised.
    previous = &d;
  }
  return n;
}

}  // namespace reconcile
