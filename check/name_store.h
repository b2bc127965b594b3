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
  void clear();

 private:
  static constexpr int kOffsetBits = 20;
  static constexpr std::size_t kBlockBytes = std::size_t{1} << kOffsetBits;
  std::vector<std::unique_ptr<char[]>> blocks_;  // NOLINT(*-avoid-c-arrays): raw, unfilled bytes
  std::size_t used_ = kBlockBytes;               // bytes used in the last block
  std::vector<std::uint32_t> places_;            // block index, then offset in kOffsetBits
};

}  // namespace qvn
