#include "reconcile/account_map.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace reconcile {

std::uint64_t AccountMap::hash(std::string_view code) {
  // Eight bytes at a time: account codes are short, and this is on every entry's path.
  std::uint64_t h = 0x9E3779B97F4A7C15ull ^ code.size();
  const auto mix = [&](std::uint64_t word) {
    h = (h ^ word) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  std::size_t at = 0;
  for (; at + 8 <= code.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, code.data() + at, 8);
    mix(word);
  }
  if (at < code.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, code.data() + at, code.size() - at);
    mix(word);
  }
  return h ^ (h >> 29);
}

// A slot holds the high half of the hash beside 1 + the entry's index, so that a look-up reads
// an entry only when the hashes agree.
namespace {
std::uint64_t placeOf(std::uint64_t h, std::size_t index) { return (h & 0xFFFFFFFF00000000ull) | (index + 1); }
std::size_t indexOf(std::uint64_t place) { return static_cast<std::size_t>(place & 0xFFFFFFFFull) - 1; }
}  // namespace

std::size_t AccountMap::slotOf(std::string_view code, std::uint64_t h) const {
  const std::size_t mask = places_.size() - 1;
  for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t place = places_[slot];
    if (place == 0) return slot;
    if ((place ^ h) >> 32 == 0 && entries_[indexOf(place)].first == code) return slot;
  }
}

void AccountMap::grow() {
  places_.assign(std::max<std::size_t>(16, places_.size() * 2), 0);
  const std::size_t mask = places_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::uint64_t h = hash(entries_[i].first);
    std::size_t slot = h & mask;
    while (places_[slot] != 0) slot = (slot + 1) & mask;
    places_[slot] = placeOf(h, i);
  }
}

AccountTotals& AccountMap::operator[](std::string_view code) {
  // At most half the slots taken, so a look-up ends at an empty slot within a few.
  if (2 * (entries_.size() + 1) > places_.size()) grow();
  const std::uint64_t h = hash(code);
  const std::size_t slot = slotOf(code, h);
  if (places_[slot] != 0) return entries_[indexOf(places_[slot])].second;
  places_[slot] = placeOf(h, entries_.size());
  entries_.emplace_back(std::string(code), AccountTotals{});
  return entries_.back().second;
}

const AccountTotals* AccountMap::find(std::string_view code) const {
  if (places_.empty()) return nullptr;
  const std::uint64_t place = places_[slotOf(code, hash(code))];
  return place != 0 ? &entries_[indexOf(place)].second : nullptr;
}

const AccountTotals& AccountMap::at(std::string_view code) const {
  const AccountTotals* totals = find(code);
  if (totals == nullptr) throw std::out_of_range("account " + std::string(code));
  return *totals;
}

}  // namespace reconcile
