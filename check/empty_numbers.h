// Counts for the numbers of empty entries (zero bytes long, as a failed render leaves its frames)
// where they are fractions, which the position rule alone reads: only the empty entries' numbers
// are held, and whether another entry carries one of them too is told by the run at its end.
// Whole numbers take a set of bits instead (see SerialRun). Needs only the number type.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "check/serial_number.h"

namespace qvn {

struct NumberRange;

// Ascending by their first numbers, ranges that do not overlap.
void sort_ranges(std::vector<NumberRange>& ranges);

class EmptyNumbers {
 public:
  void add_empty(SerialNumber number) { ++counts_[number].empty; }
  // An entry that carries `number`, empty or not; one of the empty numbers is empty only where
  // every entry counted so is one of its empty ones.
  void count_entry(SerialNumber number) {
    if (const auto it = counts_.find(number); it != counts_.end()) ++it->second.entries;
  }
  // Where the empty entries were held apart from the run's numbers: they count as its entries.
  void count_empty_entries() {
    for (auto& [number, counts] : counts_) counts.entries += counts.empty;
  }
  // Each number an empty entry carries, once.
  template <class Visit>
  void for_each_number(Visit&& visit) const {
    for (const auto& [number, counts] : counts_) visit(number);
  }
  // The numbers whose entries were all empty, ascending, as runs of consecutive numbers.
  std::vector<NumberRange> empty_ranges() const;

 private:
  struct Counts {
    std::uint64_t empty = 0;
    std::uint64_t entries = 0;
  };
  struct Hash {
    std::size_t operator()(const SerialNumber& n) const {
      return std::hash<std::int64_t>{}(n.scaled) ^ static_cast<std::size_t>(n.decimals);
    }
  };
  std::unordered_map<SerialNumber, Counts, Hash> counts_;
};

}  // namespace qvn
