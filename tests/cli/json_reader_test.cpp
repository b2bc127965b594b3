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

// A refusal is recorded as a failure and a default value returned, so the caller's checks go on
// without reading an empty optional.
JsonValue read_ok(const std::string& text) {
  JsonRead r = read_json(text);
  EXPECT_TRUE(r.value.has_value()) << text << ": " << r.error;
  return r.value.value_or(JsonValue{});
}

TEST(JsonReader, ValuesOfEveryKind) {
  // The array mixes kinds on purpose: its whole numbers then stand in items with the rest, where
  // an array of integers alone would fill wholes.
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
  // The exponent makes this a real although its value is whole.
  EXPECT_TRUE(a->items[3].is(Kind::real));
  EXPECT_EQ(a->items[3].real, 100.0);
  EXPECT_TRUE(a->items[4].boolean);
  EXPECT_TRUE(a->items[5].is(Kind::boolean));
  EXPECT_FALSE(a->items[5].boolean);
  EXPECT_TRUE(a->items[6].is(Kind::null));
  EXPECT_EQ(a->items[7].text, "x");
  EXPECT_TRUE(v.find("b")->is(Kind::object));
  // An absent key gives a null pointer, so a caller has to test the result before using it.
  EXPECT_EQ(v.find("c"), nullptr);
}

TEST(JsonReader, WholeNumbersExactlyAsFarAsSixtyFourBitsHoldThem) {
  EXPECT_EQ(read_ok("9223372036854775807").integer, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(read_ok("-9223372036854775808").integer, std::numeric_limits<std::int64_t>::min());
  // One more than the largest 64-bit integer is read as a real, not refused. It is 2 to the 63rd,
  // which a double holds exactly, so the comparison can be exact too.
  const JsonValue beyond = read_ok("9223372036854775808");
  EXPECT_TRUE(beyond.is(Kind::real));
  EXPECT_EQ(beyond.real, 9223372036854775808.0);
}

TEST(JsonReader, AnArrayOfWholeNumbersAloneKeepsThemApart) {
  const JsonValue wholes = read_ok("[3, -1, 9223372036854775807]");
  EXPECT_TRUE(wholes.items.empty());
  EXPECT_EQ(wholes.wholes,
            (std::vector<std::int64_t>{3, -1, std::numeric_limits<std::int64_t>::max()}));
  // The integers met before the "x" must end up in items in their old places, with wholes left
  // empty; a value is never split between the two.
  const JsonValue mixed = read_ok("[3, 4, \"x\", 5]");
  EXPECT_TRUE(mixed.wholes.empty());
  ASSERT_EQ(mixed.items.size(), 4U);
  EXPECT_EQ(mixed.items[1].integer, 4);
  EXPECT_EQ(mixed.items[2].text, "x");
  EXPECT_EQ(mixed.items[3].integer, 5);
}

TEST(JsonReader, NumbersInJsonsOwnForm) {
  struct Case {
    const char* text;
    Kind kind;
    double value;
  };
  // A fraction or an exponent makes a number real, and so does a size beyond 64 bits, as in the
  // last row. The row "-0.0" does not test the sign, since -0.0 equals 0.0.
  const Case cases[] = {
      {"0", Kind::integer, 0},      {"-0", Kind::integer, 0},
      {"-12", Kind::integer, -12},  {"0.5", Kind::real, 0.5},
      {"-0.0", Kind::real, -0.0},   {"1E2", Kind::real, 100},
      {"2e-1", Kind::real, 0.2},    {"1.5e+3", Kind::real, 1500},
      {"1e308", Kind::real, 1e308}, {"18446744073709551616", Kind::real, 18446744073709551616.0},
  };
  for (const Case& c : cases) {
    const JsonValue v = read_ok(c.text);
    EXPECT_EQ(v.kind, c.kind) << c.text;
    EXPECT_EQ(v.is(Kind::integer) ? static_cast<double>(v.integer) : v.real, c.value) << c.text;
  }
  EXPECT_EQ(read_ok("\"\xe5\x86\x99\"").text, "\xe5\x86\x99");
  // One value however it is spelled, as the merge compares documents' checks.
  for (const char* same : {"15e-1", "0.15E1", "1.50"}) EXPECT_EQ(read_ok(same), read_ok("1.5"));
  // Both spellings have to round to the same double, which a reader that scales the digits in
  // inexact steps might not achieve.
  EXPECT_EQ(read_ok("9.9e99"), read_ok("99e98"));
}

TEST(JsonReader, EscapesGiveTheirBytes) {
  // The raw literal leaves the escapes for the reader to decode. The two surrogates join into one
  // character of four UTF-8 bytes.
  EXPECT_EQ(read_ok(R"("\u00e9\ud83d\ude00\n\t\"\\\/\u001b")").text,
            "\xc3\xa9\xf0\x9f\x98\x80\n\t\"\\/\x1b");
}

TEST(JsonReader, WhatIsNoDocumentIsRefusedWithWhereAndWhy) {
  struct Case {
    std::string text;
    const char* error;
  };
  // Bytes are counted from 1. A bad number or word is reported where it begins, so "[1.]" gives 2,
  // but in "01" the 0 is complete and the 1 counts as more text. Text that is not UTF-8 is
  // reported at the closing quote: in the first such row the quote, a and FF come before it, hence
  // 4. Of the hundred brackets the 66th is already refused.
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
      // What from_chars takes but JSON does not, and what binary64 cannot hold.
      {"nan", "not a JSON value at byte 1"},
      {"[inf]", "not a JSON value at byte 2"},
      {"-Infinity", "not a JSON value at byte 1"},
      {"01", "more after the document at byte 2"},
      {"[1.]", "not a JSON value at byte 2"},
      {".5", "not a JSON value at byte 1"},
      {"-", "not a JSON value at byte 1"},
      {"+1", "not a JSON value at byte 1"},
      {"1e", "not a JSON value at byte 1"},
      {"1e+", "not a JSON value at byte 1"},
      {"1e400", "a number beyond binary64 at byte 1"},
      // Every string is UTF-8; the program writes other bytes as hex beside them.
      {"\"a\xff\"", "a string that is not UTF-8 at byte 4"},
      {"{\"\xc3\":1}", "a string that is not UTF-8 at byte 4"},
      {"\"\xed\xa0\x80\"", "a string that is not UTF-8 at byte 5"},
  };
  for (const Case& c : cases) {
    const JsonRead r = read_json(c.text);
    EXPECT_FALSE(r.value.has_value()) << c.text;
    // The whole message is compared, so a change to its wording or to how positions are counted
    // has to be made here too.
    EXPECT_EQ(r.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace qvn::cli
