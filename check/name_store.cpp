#include "check/name_store.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace qvn {

void NameStore::add_block(std::size_t at_least) {
  const std::size_t doubled =
      blocks_.empty() ? kFirstBlockBytes : std::min(last_size_ * 2, kLargestBlockBytes);
  // A name longer than the next block gets a block of its own size.
  const std::size_t size = std::max(doubled, at_least);
  // Past what a place can name, the store is out of room as memory would be.
  if (size > std::numeric_limits<std::uint32_t>::max() - reserved_) throw std::bad_alloc();
  blocks_.push_back(Block{std::make_unique_for_overwrite<char[]>(size),  // NOLINT(*-c-arrays)
                          reserved_});
  reserved_ += size;
  last_size_ = size;
  used_ = 0;
}

void NameStore::add(std::string_view name) {
  if (used_ + name.size() + 1 > last_size_) add_block(name.size() + 1);
  Block& block = blocks_.back();
  char* const at = block.bytes.get() + used_;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  places_.push_back(static_cast<std::uint32_t>(block.start + used_));
  used_ += name.size() + 1;
}

std::string_view NameStore::operator[](std::size_t index) const {
  const std::size_t place = places_[index];
  // The last block that starts at or before the place holds it.
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), place,
                                      [](std::size_t p, const Block& b) { return p < b.start; });
  const Block& block = *(after - 1);
  return block.bytes.get() + (place - block.start);
}

void NameStore::clear() {
  blocks_.clear();
  places_.clear();
  reserved_ = 0;
  used_ = 0;
  last_size_ = 0;
}

}  // namespace qvn
