#include "check/whole_set.h"

#include <algorithm>
#include <limits>

#include "check/serial_sort.h"

namespace qvn {
namespace {

constexpr std::uint64_t kLargestKey = std::numeric_limits<std::uint64_t>::max();

// Words for the bits from `low` to `high`, doubled so that numbers arriving in order grow the
// span in few steps.
std::uint64_t words_with_room(std::uint64_t low, std::uint64_t high) {
  const std::uint64_t words = (high - low) / 64 + 1;
  return words > kLargestKey / 2 ? words : words * 2;
}

}  // namespace

void WholeSet::add_following(std::int64_t first, std::uint64_t count) {
  std::uint64_t key = key_of(first);
  while (count > 0) {
    const std::uint64_t at = key - base_;
    if (bits_.empty() || at >= bits_.size() * 64) {
      add(number_of(key++));  // may make bits, or make room in them, for the rest
      --count;
      continue;
    }
    const std::uint64_t end = at + std::min(count, bits_.size() * 64 - at);
    count_ += end - at;
    count -= end - at;
    key += end - at;
    for (std::uint64_t bit = at; bit < end;) {
      const std::uint64_t in_word = bit % 64;
      const std::uint64_t take = std::min<std::uint64_t>(64 - in_word, end - bit);
      const std::uint64_t ones = take == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << take) - 1;
      bits_[bit / 64] |= ones << in_word;
      bit += take;
    }
  }
}

// Bits are set only for numbers added, so while there are bits one of them is set.
std::int64_t WholeSet::smallest() const {
  std::uint64_t key = list_.empty() ? kLargestKey : *std::min_element(list_.begin(), list_.end());
  if (bits_.empty()) return number_of(key);
  const auto word =
      std::find_if(bits_.begin(), bits_.end(), [](std::uint64_t w) { return w != 0; });
  const auto w = static_cast<std::uint64_t>(word - bits_.begin());
  return number_of(std::min(key, base_ + w * 64 + static_cast<unsigned>(std::countr_zero(*word))));
}

std::int64_t WholeSet::largest() const {
  std::uint64_t key = list_.empty() ? 0 : *std::max_element(list_.begin(), list_.end());
  if (bits_.empty()) return number_of(key);
  const auto word =
      std::find_if(bits_.rbegin(), bits_.rend(), [](std::uint64_t w) { return w != 0; });
  const auto w = static_cast<std::uint64_t>(bits_.rend() - word - 1);
  return number_of(
      std::max(key, base_ + w * 64 + 63 - static_cast<unsigned>(std::countl_zero(*word))));
}

bool WholeSet::contains(std::int64_t number) const {
  const std::uint64_t key = key_of(number);
  const std::uint64_t at = key - base_;
  if (!bits_.empty() && at < bits_.size() * 64 &&
      (bits_[at / 64] & (std::uint64_t{1} << (at % 64))) != 0) {
    return true;
  }
  return std::binary_search(list_.begin(), list_.end(), key);
}

bool WholeSet::bits_fit(std::uint64_t low, std::uint64_t high) const {
  const std::uint64_t words = words_with_room(low, high);
  return words <= count_;
}

void WholeSet::add_to_list(std::uint64_t key) {
  // Deciding only when the list would grow keeps the decision's cost off most numbers.
  if (bits_.empty() && !list_.empty() && list_.size() == list_.capacity()) {
    const auto [low, high] = std::minmax_element(list_.begin(), list_.end());
    const std::uint64_t first = std::min(*low, key);
    const std::uint64_t last = std::max(*high, key);
    if (bits_fit(first, last)) {
      to_bits(first, last);
      return set_bit(key);
    }
  }
  list_.push_back(key);
}

void WholeSet::add_beyond_bits(std::uint64_t key) {
  const std::uint64_t top = base_ + (bits_.size() * 64 - 1);
  const std::uint64_t low = std::min(base_, key);
  const std::uint64_t high = top < base_ ? kLargestKey : std::max(top, key);
  // A number far from the rest is listed rather than stretch the bits over the space between.
  if (!bits_fit(low, high)) return add_to_list(key);
  // The room goes on the side the span grew to.
  const std::uint64_t words = words_with_room(low, high);
  const std::uint64_t room = words * 64 - (high - low + 1);
  const std::uint64_t new_base = key < base_ ? (low < room ? 0 : low - room) : low;
  std::vector<std::uint64_t> grown(words);
  // Each word moves by whole words and a remainder of bits.
  const std::uint64_t shift = base_ - new_base;
  const std::uint64_t skip = shift / 64;
  const auto rest = static_cast<unsigned>(shift % 64);
  for (std::size_t w = 0; w < bits_.size(); ++w) {
    grown[w + skip] |= bits_[w] << rest;
    const std::uint64_t spill = rest == 0 ? 0 : bits_[w] >> (64 - rest);
    if (spill != 0) grown[w + skip + 1] |= spill;
  }
  bits_ = std::move(grown);
  base_ = new_base;
  set_bit(key);
}

void WholeSet::to_bits(std::uint64_t low, std::uint64_t high) {
  bits_.assign(words_with_room(low, high), 0);
  base_ = low;
  for (const std::uint64_t key : list_) set_bit(key);
  list_ = std::vector<std::uint64_t>();
}

void WholeSet::sort_list(Pacer& pacer) {
  sort_keys(list_, pacer);
  list_.erase(std::unique(list_.begin(), list_.end()), list_.end());
}

}  // namespace qvn
