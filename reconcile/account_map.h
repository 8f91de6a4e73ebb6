#pragma once
// One figure on both sides, the totals of an account, and the accounts of a year by code.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reconcile/texts.h"

namespace reconcile {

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

// The accounts of a year by code: looked up twice for every entry on each side, and walked
// whole by every report, so they stand in one array (in the order first seen) with an open
// table of places beside it. A line's account is looked up as a view, without a copy.
class AccountMap {
 public:
  using value_type = std::pair<std::string, AccountTotals>;
  // The totals of `code`, added with zeros when it is new.
  AccountTotals& operator[](std::string_view code);
  const AccountTotals* find(std::string_view code) const;
  // The totals of `code`; throws std::out_of_range when there are none.
  const AccountTotals& at(std::string_view code) const;
  std::size_t count(std::string_view code) const { return find(code) != nullptr ? 1 : 0; }
  std::size_t size() const { return entries_.size(); }
  // In the order first given; read-only, as a code changed in place would be lost to its slot.
  std::vector<value_type>::const_iterator begin() const { return entries_.begin(); }
  std::vector<value_type>::const_iterator end() const { return entries_.end(); }

 private:
  static std::uint64_t hash(std::string_view code);
  // The slot of `code` in places_: where it is, or the empty slot where it would go.
  std::size_t slotOf(std::string_view code, std::uint64_t h) const;
  void grow();

  std::vector<value_type> entries_;
  // A power of two of slots: 0 empty, else the high half of the entry's hash and 1 + its index.
  std::vector<std::uint64_t> places_;
};

}  // namespace reconcile
