#include "check/serial_sort.h"

#include <array>
#include <utility>

namespace qvn {
namespace {

constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
constexpr int kPasses = 8;

unsigned byte_of(std::uint64_t key, int pass) {
  return static_cast<unsigned>(key >> (8 * pass)) & 0xFFU;
}

}  // namespace

void sort_keys(std::vector<std::uint64_t>& keys, Pacer& pacer) {
  std::vector<std::uint64_t> spare(keys.size());
  for (int pass = 0; pass < kPasses; ++pass) {
    std::array<std::size_t, 256> offsets{};
    for (const std::uint64_t key : keys) ++offsets[byte_of(key, pass)];
    // A pass in which every key has the same byte would move nothing.
    if (offsets[byte_of(keys.empty() ? 0 : keys[0], pass)] == keys.size()) continue;
    std::size_t sum = 0;
    for (std::size_t& offset : offsets) sum += std::exchange(offset, sum);
    for (const std::uint64_t key : keys) {
      spare[offsets[byte_of(key, pass)]++] = key;
      pacer.tick();
    }
    keys.swap(spare);
  }
}

// As unsigned keys with the sign bit flipped, the numbers compare in their order.
void sort_serials(std::vector<std::int64_t>& serials, Pacer& pacer) {
  std::vector<std::uint64_t> keys(serials.size());
  for (std::size_t i = 0; i < serials.size(); ++i) {
    keys[i] = static_cast<std::uint64_t>(serials[i]) ^ kSign;
  }
  sort_keys(keys, pacer);
  for (std::size_t i = 0; i < serials.size(); ++i) {
    serials[i] = static_cast<std::int64_t>(keys[i] ^ kSign);
  }
}

}  // namespace qvn
