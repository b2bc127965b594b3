#include "check/name_store.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

namespace qvn {
namespace {

// The names, as the store hands them back.
std::vector<std::string> kept(const NameStore& store) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < store.size(); ++i) out.emplace_back(store[i]);
  return out;
}

TEST(NameStore, HoldsRoomInProportionToTheNamesKept) {
  struct Case {
    std::size_t names;
    std::size_t name_bytes;
  };
  // A sequence of one short name, a folder of many, and names longer than a first block.
  const Case cases[] = {{1, 12}, {3, 20}, {10000, 20}, {200, 300}, {2, 70000}};
  for (const Case& c : cases) {
    NameStore store;
    std::size_t used = 0;
    for (std::size_t i = 0; i < c.names; ++i) {
      store.add(std::string(c.name_bytes, static_cast<char>('a' + i % 26)));
      used += c.name_bytes + 1;
    }
    // Growing by doubling keeps at most about as much again as is used.
    EXPECT_LE(store.reserved_bytes(), 2 * used + 64) << c.names << " x " << c.name_bytes;
    EXPECT_GE(store.reserved_bytes(), used) << c.names << " x " << c.name_bytes;
  }
}

TEST(NameStore, NamesComeBackWholeAcrossBlocks) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Lengths that fall on and across the ends of blocks, a long one now and then.
    const std::size_t length = i % 500 == 7 ? 5000 + i : 1 + (i * 37) % 251;
    names.push_back(std::to_string(i) + std::string(length, static_cast<char>('A' + i % 26)));
  }
  names.emplace_back("");
  NameStore store;
  for (const std::string& name : names) store.add(name);
  EXPECT_EQ(kept(store), names);
  store.clear();
  EXPECT_EQ(store.size(), 0U);
  EXPECT_EQ(store.reserved_bytes(), 0U);
  store.add("again.jpg");
  EXPECT_EQ(kept(store), std::vector<std::string>{"again.jpg"});
}

}  // namespace
}  // namespace qvn
