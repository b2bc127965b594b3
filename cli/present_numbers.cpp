/*
 * Keeps a counted set of whole numbers as bits in blocks held in an ordered map, with further
 * carriers of a number counted in extra_. A block is erased when its last bit goes, so every
 * stored block has a bit set; smallest(), largest() and the searches for neighbours dereference
 * their results on the strength of that.
 */
#include "cli/present_numbers.h"

#include <bit>

namespace qvn::cli {

void PresentNumbers::add(std::int64_t n) {
  if (contains(n)) {
    ++extra_[n];
    return;
  }
  // A block not yet there is created zeroed. 1000 falls in block 1 at bit 488, which is word 7,
  // bit 40; -1 falls in block -1 at bit 511.
  blocks_[block_of(n)][bit_of(n) / 64] |= std::uint64_t{1} << (bit_of(n) % 64);
}

void PresentNumbers::remove(std::int64_t n) {
  // Further carriers are used up first; the bit goes with the last one.
  if (const auto it = extra_.find(n); it != extra_.end()) {
    if (--it->second == 0) extra_.erase(it);
    return;
  }
  const auto block = blocks_.find(block_of(n));
  if (block == blocks_.end()) return;
  block->second[bit_of(n) / 64] &= ~(std::uint64_t{1} << (bit_of(n) % 64));
  if (block->second == Block{}) blocks_.erase(block);
}

void PresentNumbers::set_carriers(std::int64_t n, std::uint32_t carriers) {
  // Cleared first, so that remove() below drops the bit instead of counting down. Three carriers
  // end as the bit and an extra count of 2.
  extra_.erase(n);
  if (carriers == 0) return remove(n);
  if (!contains(n)) add(n);
  if (carriers > 1) extra_[n] = carriers - 1;
}

bool PresentNumbers::contains(std::int64_t n) const {
  const auto block = blocks_.find(block_of(n));
  return block != blocks_.end() && (block->second[bit_of(n) / 64] >> (bit_of(n) % 64) & 1U) != 0;
}

std::optional<unsigned> PresentNumbers::highest_upto(const Block& block, unsigned from) {
  for (unsigned w = from / 64 + 1; w-- > 0;) {
    std::uint64_t bits = block[w];
    // From 70, word 1 keeps its bits 0 to 6, the numbers 64 to 70. At bit 63 the whole word
    // counts, and the mask would need an undefined shift by 64.
    if (w == from / 64 && from % 64 != 63) bits &= (std::uint64_t{1} << (from % 64 + 1)) - 1;
    if (bits != 0) return w * 64 + 63 - static_cast<unsigned>(std::countl_zero(bits));
  }
  return std::nullopt;
}

std::optional<unsigned> PresentNumbers::lowest_from(const Block& block, unsigned from) {
  for (unsigned w = from / 64; w < block.size(); ++w) {
    std::uint64_t bits = block[w];
    if (w == from / 64) bits &= ~std::uint64_t{0} << (from % 64);
    if (bits != 0) return w * 64 + static_cast<unsigned>(std::countr_zero(bits));
  }
  return std::nullopt;
}

std::int64_t PresentNumbers::smallest() const {
  const auto& [index, block] = *blocks_.begin();
  return (index << kShift) + *lowest_from(block, 0);
}

std::int64_t PresentNumbers::largest() const {
  const auto& [index, block] = *blocks_.rbegin();
  return (index << kShift) + *highest_upto(block, 511);
}

std::optional<std::int64_t> PresentNumbers::below(std::int64_t n) const {
  auto it = blocks_.lower_bound(block_of(n));
  // At bit 0 nothing lower is in this block, and bit_of(n) - 1 would wrap round.
  if (it != blocks_.end() && it->first == block_of(n) && bit_of(n) > 0) {
    if (const auto bit = highest_upto(it->second, bit_of(n) - 1))
      return (it->first << kShift) + *bit;
  }
  if (it == blocks_.begin()) return std::nullopt;
  --it;
  return (it->first << kShift) + *highest_upto(it->second, 511);
}

std::optional<std::int64_t> PresentNumbers::above(std::int64_t n) const {
  auto it = blocks_.lower_bound(block_of(n));
  if (it != blocks_.end() && it->first == block_of(n) && bit_of(n) < 511) {
    if (const auto bit = lowest_from(it->second, bit_of(n) + 1))
      return (it->first << kShift) + *bit;
  }
  // When n's own block is absent, lower_bound already stands on the next higher one.
  if (it != blocks_.end() && it->first == block_of(n)) ++it;
  if (it == blocks_.end()) return std::nullopt;
  return (it->first << kShift) + *lowest_from(it->second, 0);
}

}  // namespace qvn::cli
