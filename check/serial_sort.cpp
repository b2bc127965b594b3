#include "check/serial_sort.h"

#include <array>
#include <bit>
#include <utility>

namespace qvn {
namespace {

constexpr std::uint64_t kSign = std::uint64_t{1} << 63;
constexpr int kPasses = 8;

// Bit patterns that compare as unsigned integers in the order of the values.
std::uint64_t ordered_key(double value) {
  const auto bits = std::bit_cast<std::uint64_t>(value);
  return (bits & kSign) != 0 ? ~bits : bits ^ kSign;
}

double value_of(std::uint64_t key) {
  return std::bit_cast<double>((key & kSign) != 0 ? key ^ kSign : ~key);
}

unsigned byte_of(std::uint64_t key, int pass) {
  return static_cast<unsigned>(key >> (8 * pass)) & 0xFFU;
}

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

// Sorts in place through keys: `to_key` and `from_key` map values to ordered bit patterns.
template <class T, class ToKey, class FromKey>
void sort_through_keys(std::vector<T>& values, Pacer& pacer, ToKey to_key, FromKey from_key) {
  std::vector<std::uint64_t> keys(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) keys[i] = to_key(values[i]);
  sort_keys(keys, pacer);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = from_key(keys[i]);
}

}  // namespace

void sort_serials(std::vector<double>& serials, Pacer& pacer) {
  sort_through_keys(serials, pacer, ordered_key, value_of);
}

void sort_serials(std::vector<std::int64_t>& serials, Pacer& pacer) {
  sort_through_keys(
      serials, pacer, [](std::int64_t v) { return static_cast<std::uint64_t>(v) ^ kSign; },
      [](std::uint64_t k) { return static_cast<std::int64_t>(k ^ kSign); });
}

}  // namespace qvn
