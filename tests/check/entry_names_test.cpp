/*
 * Checks that a list of file names can be packed small and still be given back byte for byte. Each
 * name goes through extract_serial, and the name and its result are added together. A Cursor then
 * reads in the order of adding and is handed each entry's number again, so numbers and cursor must
 * stay in step. The other tests pin how a number is padded inside a name and how much memory
 * similar names may take.
 */
#include "check/entry_names.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "check/extraction.h"

namespace qvn {
namespace {

struct Entry {
  std::string name;
  Extracted extracted;
};

// A name in which the rule finds no number is dropped silently, so the result can be shorter than
// the list given.
std::vector<Entry> entries_of(const std::vector<std::string>& names, Rule rule,
                              Positions positions = {}) {
  std::vector<Entry> out;
  for (const std::string& name : names) {
    if (const std::optional<Extracted> e = extract_serial(name, rule, positions)) {
      out.push_back(Entry{name, *e});
    }
  }
  return out;
}

// The counter stands before the number: the trailing rule reads 7 from each name, while the text
// in front, take0_ to take39_ for 40 names, never repeats.
std::vector<std::string> many_forms(std::size_t count) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < count; ++i) out.push_back("take" + std::to_string(i) + "_7.exr");
  return out;
}

TEST(EntryNames, GivesEveryNameAndItsKindOfNumberBackInListingOrder) {
  struct Case {
    std::string what;
    std::vector<Entry> entries;
  };
  const std::vector<Case> cases = {
      {"padded and not, one number twice",
       entries_of({"shot.0001.exr", "shot.1.exr", "shot.01.exr", "shot.0.exr", "shot.00.exr"},
                  Rule::trailing)},
      {"copy marks and other bytes around the number",
       entries_of({"scan012 (1).jpg", "scan012.jpg", "ショット.0042.exr", "a b.7"}, Rule::frame)},
      {"signs and spaces that the number does not give back",
       entries_of({"t-05.dat", "t+05.dat", "t 05.dat", "t005.dat"}, Rule::position, {2, 5})},
      {"fractions", entries_of({"v1.5.dat", "v2.25.dat", "v3.dat"}, Rule::position, {2, 5})},
      {"the largest whole numbers",
       entries_of({"n999999999999999999.x", "n000000000000000001.x"}, Rule::leading)},
      {"more forms than are kept as forms", entries_of(many_forms(40), Rule::trailing)},
      {"negative frames",
       entries_of({"s.-005.exr", "s.-5.exr", "s.0005.exr", "s_-0012.exr"}, Rule::frame)},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(c.entries.empty()) << c.what;
    EntryNames names;
    for (const Entry& e : c.entries) names.add(e.name, e.extracted);
    ASSERT_EQ(names.size(), c.entries.size()) << c.what;
    EntryNames::Cursor cursor(names);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      // Every other name is passed over, then all are read, so that both keep their place.
      if (i % 2 == 1) {
        cursor.skip();
        continue;
      }
      EXPECT_EQ(cursor.next(c.entries[i].extracted.number), c.entries[i].name) << c.what;
    }
    // Asked by place in the listing, without a cursor. v3.dat shares its list with two fractions
    // and must still answer false.
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      EXPECT_EQ(names.carries_fraction(i), c.entries[i].extracted.number.decimals > 0)
          << c.what << ": " << c.entries[i].name;
    }
    EntryNames::Cursor again(names);
    for (const Entry& e : c.entries) EXPECT_EQ(again.next(e.extracted.number), e.name) << c.what;
  }
}

TEST(EntryNames, AFormPadsAsPrintfDoes) {
  struct Case {
    std::int64_t whole;
    std::size_t width;
    std::string want;
  };
  // The width counts the sign: -5 at width 4 gives -005, while -1000 already has five characters
  // and gets no zeros.
  const Case cases[] = {
      {5, 4, "f.0005.x"},      {-5, 4, "f.-005.x"},     {-5, 0, "f.-5.x"},
      {-1000, 4, "f.-1000.x"}, {12345, 4, "f.12345.x"}, {0, 3, "f.000.x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(form_name("f.", ".x", c.width, c.whole), c.want) << c.whole << " " << c.width;
    // Cuts off the two bytes at each end, so f.-005.x leaves -005.
    const std::string span = c.want.substr(2, c.want.size() - 4);
    EXPECT_TRUE(spells(span, c.whole, c.width)) << span;
  }
  // Zeros before the sign, or a sign missing, are not what printf writes.
  EXPECT_FALSE(spells("00-5", -5, 4));
  EXPECT_FALSE(spells("0005", -5, 4));
  EXPECT_FALSE(spells("-005", 5, 4));
}

TEST(EntryNames, NamesOfOneFormTakeAByteEach) {
  struct Case {
    std::string head;
    std::size_t width;
    std::size_t names;
  };
  const Case cases[] = {{"shot.", 7, 10000}, {"a_much_longer_name_of_a_plate_", 4, 5000}};
  for (const Case& c : cases) {
    EntryNames names;
    for (std::size_t n = 0; n < c.names; ++n) {
      // The digits must not outgrow the width, or the unsigned subtraction below wraps; 5000 just
      // fits in 4.
      std::string digits = std::to_string(n + 1);
      const std::string name = c.head + std::string(c.width - digits.size(), '0') + digits + ".exr";
      names.add(name, *extract_serial(name, Rule::trailing, {}));
    }
    // A growing array of a byte each, and the one form's bytes.
    EXPECT_LE(names.reserved_bytes(), 2 * c.names + 256) << c.head;
  }
}

}  // namespace
}  // namespace qvn
