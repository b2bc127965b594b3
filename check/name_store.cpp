#include "check/name_store.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qvn {

void NameStore::add(std::string_view name) {
  if (used_ + name.size() + 1 > kBlockBytes) {
    // Past the blocks that a place can name, the store is out of room as memory would be.
    if (blocks_.size() >> (32 - kOffsetBits) != 0) throw std::bad_alloc();
    // A name longer than a block gets a block of its own, and starts it like any other.
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(  // NOLINT(*-avoid-c-arrays)
        std::max(kBlockBytes, name.size() + 1)));
    used_ = 0;
  }
  char* const at = blocks_.back().get() + used_;
  std::memcpy(at, name.data(), name.size());
  at[name.size()] = '\0';
  places_.push_back(static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) | used_));
  used_ += name.size() + 1;
}

std::string_view NameStore::operator[](std::size_t index) const {
  const std::uint32_t place = places_[index];
  return blocks_[place >> kOffsetBits].get() + (place & (kBlockBytes - 1));
}

void NameStore::clear() {
  blocks_.clear();
  places_.clear();
  used_ = kBlockBytes;
}

}  // namespace qvn
