/*
 * Pins the byte rules for Shift_JIS text: which bytes open a two-byte character, and where the
 * last real separator ends when second bytes share its value.
 */
#include "text/sjis.h"

#include <gtest/gtest.h>

#include <string>

namespace qvn {
namespace {

TEST(Sjis, LeadBytes) {
  EXPECT_TRUE(is_lead_byte(0x81));
  EXPECT_TRUE(is_lead_byte(0x9F));
  EXPECT_TRUE(is_lead_byte(0xE0));
  EXPECT_TRUE(is_lead_byte(0xFC));
  EXPECT_FALSE(is_lead_byte(0x80));
  EXPECT_FALSE(is_lead_byte(0xA0));
  EXPECT_FALSE(is_lead_byte(0xDF));
  EXPECT_FALSE(is_lead_byte(0xFD));
  EXPECT_FALSE(is_lead_byte('\\'));
}

TEST(Sjis, LastSeparatorReadsWholeCharacters) {
  struct Case {
    std::string text;
    // Bytes up to and including the separator, so 0 means there is none: "C:\ソ" gives 3, as its
    // last 5C belongs to ソ.
    std::size_t want;
  };
  // 出力 is 8F 6F 97 CD; ソ is 83 5C and 表 is 95 5C: their second byte is "\".
  const Case cases[] = {
      {"C:\\\x8F\x6F\x97\xCD\\\x83\x5C\x83\x74\x83\x67.txt", 8},
      {"C:\\Data\\out\\LIST.TXT", 12},
      {"C:\\\x83\x5C", 3},
      {"\x95\x5C", 0},
      {"\x95\x5C\\", 3},
      {"no separator", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(through_last_separator(c.text, '\\'), c.want) << c.text;
  EXPECT_EQ(through_last_separator("/home/a/LIST.TXT", '/'), 8U);
}

}  // namespace
}  // namespace qvn
