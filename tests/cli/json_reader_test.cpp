// Reading JSON back: what the merge takes its documents with.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "cli/json_reader.h"

namespace qvn::cli {
namespace {

using Kind = JsonValue::Kind;

JsonValue read_ok(const std::string& text) {
  JsonRead r = read_json(text);
  EXPECT_TRUE(r.value.has_value()) << text << ": " << r.error;
  return r.value.value_or(JsonValue{});
}

TEST(JsonReader, ValuesOfEveryKind) {
  const JsonValue v =
      read_ok(" {\"a\": [1, -2, 3.5, 1e2, true, false, null, \"x\"], \"b\": {}} \n");
  ASSERT_TRUE(v.is(Kind::object));
  const JsonValue* a = v.find("a");
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->items.size(), 8U);
  EXPECT_EQ(a->items[0].integer, 1);
  EXPECT_EQ(a->items[1].integer, -2);
  EXPECT_TRUE(a->items[2].is(Kind::real));
  EXPECT_EQ(a->items[2].real, 3.5);
  EXPECT_TRUE(a->items[3].is(Kind::real));
  EXPECT_EQ(a->items[3].real, 100.0);
  EXPECT_TRUE(a->items[4].boolean);
  EXPECT_TRUE(a->items[5].is(Kind::boolean));
  EXPECT_FALSE(a->items[5].boolean);
  EXPECT_TRUE(a->items[6].is(Kind::null));
  EXPECT_EQ(a->items[7].text, "x");
  EXPECT_TRUE(v.find("b")->is(Kind::object));
  EXPECT_EQ(v.find("c"), nullptr);
}

TEST(JsonReader, WholeNumbersExactlyAsFarAsSixtyFourBitsHoldThem) {
  EXPECT_EQ(read_ok("9223372036854775807").integer, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(read_ok("-9223372036854775808").integer, std::numeric_limits<std::int64_t>::min());
  const JsonValue beyond = read_ok("9223372036854775808");
  EXPECT_TRUE(beyond.is(Kind::real));
  EXPECT_EQ(beyond.real, 9223372036854775808.0);
}

TEST(JsonReader, AnArrayOfWholeNumbersAloneKeepsThemApart) {
  const JsonValue wholes = read_ok("[3, -1, 9223372036854775807]");
  EXPECT_TRUE(wholes.items.empty());
  EXPECT_EQ(wholes.wholes,
            (std::vector<std::int64_t>{3, -1, std::numeric_limits<std::int64_t>::max()}));
  const JsonValue mixed = read_ok("[3, 4, \"x\", 5]");
  EXPECT_TRUE(mixed.wholes.empty());
  ASSERT_EQ(mixed.items.size(), 4U);
  EXPECT_EQ(mixed.items[1].integer, 4);
  EXPECT_EQ(mixed.items[2].text, "x");
  EXPECT_EQ(mixed.items[3].integer, 5);
}

TEST(JsonReader, EscapesGiveTheirBytes) {
  EXPECT_EQ(read_ok(R"("\u00e9\ud83d\ude00\n\t\"\\\/\u001b")").text,
            "\xc3\xa9\xf0\x9f\x98\x80\n\t\"\\/\x1b");
}

TEST(JsonReader, WhatIsNoDocumentIsRefusedWithWhereAndWhy) {
  struct Case {
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"", "the document ends early at byte 1"},
      {"{\"a\":1,}", "a key expected at byte 8"},
      {"[1 2]", "',' or ']' expected at byte 4"},
      {"{\"a\" 1}", "':' expected at byte 6"},
      {R"("\ud800x")", "a lone surrogate at byte 8"},
      {R"("\q")", "a bad escape at byte 4"},
      {"\"a", "a string ends early at byte 3"},
      {"\"a\nb\"", "a control byte in a string at byte 4"},
      {"1 2", "more after the document at byte 3"},
      {"tru", "not a JSON value at byte 1"},
      {std::string(100, '['), "nested too deeply at byte 66"},
  };
  for (const Case& c : cases) {
    const JsonRead r = read_json(c.text);
    EXPECT_FALSE(r.value.has_value()) << c.text;
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace qvn::cli
