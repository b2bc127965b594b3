// The whole numbers that a folder's entries carry while it is watched, with how many entries
// carry each: one bit a number in blocks of 512, so a dense run of a million frames takes some
// 200 KB, as one check does, and numbers far apart take a block each; the rare number carried
// by several entries (7.jpg beside 007.jpg, or a frame written twice) is counted apart.
// Depends only on the standard library.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

namespace qvn::cli {

class PresentNumbers {
 public:
  void add(std::int64_t n);
  // One carrier fewer; nothing when none carries it.
  void remove(std::int64_t n);
  // Exactly `carriers` entries carry n, as a listing has just counted them.
  void set_carriers(std::int64_t n, std::uint32_t carriers);
  bool contains(std::int64_t n) const;
  // More than one entry may carry n: only a listing can tell whether one going leaves it.
  bool shared(std::int64_t n) const { return extra_.contains(n); }
  bool empty() const { return blocks_.empty(); }
  // Of a set that is not empty.
  std::int64_t smallest() const;
  std::int64_t largest() const;
  // The largest number below n, or the smallest above it; none where there is none.
  std::optional<std::int64_t> below(std::int64_t n) const;
  std::optional<std::int64_t> above(std::int64_t n) const;

 private:
  static constexpr int kShift = 9;  // 512 numbers a block
  using Block = std::array<std::uint64_t, 8>;
  static std::int64_t block_of(std::int64_t n) { return n >> kShift; }
  static unsigned bit_of(std::int64_t n) { return static_cast<unsigned>(n & 511); }
  // The highest (or lowest) number set in the block at or below (above) bit `from`.
  static std::optional<unsigned> highest_upto(const Block& block, unsigned from);
  static std::optional<unsigned> lowest_from(const Block& block, unsigned from);

  std::map<std::int64_t, Block> blocks_;
  std::unordered_map<std::int64_t, std::uint32_t> extra_;  // carriers beyond the first
};

}  // namespace qvn::cli
