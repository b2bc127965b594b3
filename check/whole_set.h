// The distinct whole numbers of a run, held in whichever form is smaller: a list of the numbers
// as they come, or one bit a number over the span they cover, with a list of the few that lie
// too far from the rest to be covered. Dense numbers then take an eighth of a byte each however
// many there are. Depends only on the standard library.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "check/pacer.h"

namespace qvn {

class WholeSet {
 public:
  void add(std::int64_t number) {
    ++count_;
    const std::uint64_t key = key_of(number);
    if (bits_.empty()) return add_to_list(key);
    if (key - base_ < bits_.size() * 64) return set_bit(key);
    add_beyond_bits(key);
  }
  // `count` numbers from `first` on, held as adding each would hold them; a run that the bits
  // cover is set a word at a time.
  void add_following(std::int64_t first, std::uint64_t count);
  // Of the numbers added; only once one has been.
  std::int64_t smallest() const;
  std::int64_t largest() const;
  // Calls `visit` with each distinct number in ascending order, ticking as it goes.
  template <class Visit>
  void for_each(Pacer& pacer, Visit&& visit) {
    sort_list(pacer);
    std::size_t next = 0;  // the next listed key
    for (std::size_t w = 0; w < bits_.size(); ++w) {
      pacer.tick();
      for (std::uint64_t bits = bits_[w]; bits != 0; bits &= bits - 1) {
        const std::uint64_t key =
            base_ + std::uint64_t{w} * 64 + static_cast<unsigned>(std::countr_zero(bits));
        for (; next < list_.size() && list_[next] <= key; ++next) {
          if (list_[next] < key) visit(number_of(list_[next]));
        }
        visit(number_of(key));
      }
    }
    for (; next < list_.size(); ++next) visit(number_of(list_[next]));
  }
  // Sorts what the numbers need for contains(), which holds until the next add.
  void settle(Pacer& pacer) { sort_list(pacer); }
  // Whether `number` was added; only after settle().
  bool contains(std::int64_t number) const;
  // The bytes held for the numbers, used or not.
  std::size_t reserved_bytes() const {
    return (bits_.capacity() + list_.capacity()) * sizeof(std::uint64_t);
  }
  bool as_bits() const { return !bits_.empty(); }

 private:
  // As unsigned keys with the sign bit flipped, the numbers keep their order.
  static constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
  static std::uint64_t key_of(std::int64_t number) {
    return static_cast<std::uint64_t>(number) ^ kSign;
  }
  static std::int64_t number_of(std::uint64_t key) {
    return static_cast<std::int64_t>(key ^ kSign);
  }
  void set_bit(std::uint64_t key) {
    const std::uint64_t at = key - base_;
    bits_[at / 64] |= std::uint64_t{1} << (at % 64);
  }
  void add_to_list(std::uint64_t key);
  void add_beyond_bits(std::uint64_t key);
  // Bits over [low, high] with room around them, when they take no more than the list would.
  bool bits_fit(std::uint64_t low, std::uint64_t high) const;
  void to_bits(std::uint64_t low, std::uint64_t high);
  // Sorted and without repeats.
  void sort_list(Pacer& pacer);

  std::uint64_t count_ = 0;  // numbers added, repeats included: the length of a list of them
  std::vector<std::uint64_t> list_;  // keys held as a list: all, or those beyond the bits
  std::vector<std::uint64_t> bits_;  // bit k for the key base_ + k, while held as bits
  std::uint64_t base_ = 0;
};

}  // namespace qvn
