// The names of a run's entries, kept only where a finding must name them: one block after
// another, never moved once written, at four bytes of index per name. Depends on nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qvn {

class NameStore {
 public:
  // Names hold no NUL byte, so one ends each name in its block.
  void add(std::string_view name);
  std::string_view operator[](std::size_t index) const;
  std::size_t size() const { return places_.size(); }
  // The bytes held for names, used or not.
  std::size_t reserved_bytes() const { return reserved_; }
  void clear();

 private:
  // Blocks double from the first to the largest size, so that a sequence of one name, of which
  // a folder may hold a million, holds a few bytes and a folder of names few blocks.
  static constexpr std::size_t kFirstBlockBytes = 64;
  static constexpr std::size_t kLargestBlockBytes = std::size_t{1} << 20;
  struct Block {
    std::unique_ptr<char[]> bytes;  // NOLINT(*-avoid-c-arrays): raw, unfilled bytes
    std::size_t start;              // where its bytes begin among all blocks' bytes
  };
  void add_block(std::size_t at_least);

  std::vector<Block> blocks_;
  std::size_t reserved_ = 0;  // the blocks' bytes together: where the next block would start
  std::size_t used_ = 0;      // bytes used in the last block
  std::size_t last_size_ = 0;
  std::vector<std::uint32_t> places_;  // where each name begins among all blocks' bytes
};

}  // namespace qvn
