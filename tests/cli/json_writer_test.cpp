// The JSON writer against nlohmann::json as the oracle: every document it writes parses to what
// the library makes of the same values.
#include "cli/json_writer.h"
#include "tests/cli/string_sink.h"
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace qvn::cli {
namespace {

using nlohmann::json;

std::string written(const std::function<void(JsonWriter&)>& body) {
  StringSink sink;
  {
    Output out(sink);
    JsonWriter writer(out);
    body(writer);
    writer.finish();
  }
  return sink.text;
}

// What the library makes of the bytes as a string: invalid pieces replaced by U+FFFD.
json oracle_string(const std::string& bytes) {
  return json::parse(json(bytes).dump(-1, ' ', false, json::error_handler_t::replace));
}

// The library's strict writer refuses what is not well-formed UTF-8.
bool library_takes_as_utf8(const std::string& bytes) {
  try {
    (void)json(bytes).dump();
    return true;
  } catch (const json::type_error&) {
    return false;
  }
}

TEST(JsonWriter, StringsEscapeAsTheLibraryReadsThem) {
  const std::string cases[] = {
      "",
      "shot.0001.exr",
      "quote\" backslash\\ slash/",
      std::string("nul\0tab\tnewline\ncr\rbell\a\x1f\x7f", 26),
      std::string("\xE5\x86\x99\xE7\x9C\x9F") + "012.jpg",  // 写真012.jpg
      std::string("a\xF0\x9F\x98\x80") + "7.png",           // outside code page 932
      std::string("bad\xFF\xFE") + "1.txt",                 // bytes that begin nothing
      "\x83\x5C\x95\x5C",                                   // ソ表 in code page 932
      "\xE3\x82",                                           // cut short at the end
      std::string("\xE3\x82") + "A",                        // cut short by an ASCII byte
      "\xC0\xAF \xE0\x80\xAF",                              // overlong forms
      "\xED\xA0\x80",                                       // a lone surrogate
      "\xF4\x90\x80\x80 \xF5",                              // past U+10FFFF
      "\xF0\x9F\x98",                                       // three of four bytes
  };
  for (const std::string& bytes : cases) {
    const std::string doc = written([&](JsonWriter& w) { w.value(bytes); });
    EXPECT_EQ(json::parse(doc), oracle_string(bytes)) << doc;
    EXPECT_EQ(is_utf8(bytes), library_takes_as_utf8(bytes)) << doc;
  }
}

TEST(JsonWriter, RandomBytesEscapeAsTheLibraryReadsThem) {
  std::mt19937 random(20261218);
  // Mostly bytes that matter to the escaping: controls, quotes, lead and continuation bytes.
  const std::string alphabet = std::string("\0\x01\x1f\"\\/ az09\x7f", 12) +
                               "\x80\x8f\x9f\xa0\xbf\xc0\xc2\xdf\xe0\xed\xef\xf0\xf4\xf5\xff";
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  for (int n = 0; n < 20000; ++n) {
    std::string bytes;
    for (std::size_t k = length(random); k > 0; --k) bytes.push_back(alphabet[pick(random)]);
    const std::string doc = written([&](JsonWriter& w) { w.value(bytes); });
    ASSERT_EQ(json::parse(doc), oracle_string(bytes)) << doc;
    ASSERT_EQ(is_utf8(bytes), library_takes_as_utf8(bytes)) << doc;
  }
}

TEST(JsonWriter, DocumentsNestAndNumbersKeepTheirValue) {
  const std::string doc = written([](JsonWriter& w) {
    w.begin_object();
    w.key("schema").value(std::int64_t{1});
    w.key("big").value(std::int64_t{999'999'999'999'999'999});
    w.key("most").value(std::numeric_limits<std::uint64_t>::max());
    w.key("neg").value(std::int64_t{-7});
    w.key("half").value(1.5);
    w.key("tenth").value(0.1);
    w.key("inf").value(std::numeric_limits<double>::infinity());
    w.key("yes").value(true);
    w.key("none").null();
    w.key("empty").begin_array().end_array();
    w.key("list").begin_array();
    w.begin_object().key("first").value(std::int64_t{2}).end_object();
    w.value("x").value(false).begin_array().null().end_array();
    w.end_array();
    w.text_field("name", "ok.txt");
    w.text_field("raw", "a\xFF");
    w.end_object();
  });
  const json want = {
      {"schema", 1},
      {"big", 999'999'999'999'999'999},
      {"most", std::numeric_limits<std::uint64_t>::max()},
      {"neg", -7},
      {"half", 1.5},
      {"tenth", 0.1},
      {"inf", nullptr},
      {"yes", true},
      {"none", nullptr},
      {"empty", json::array()},
      {"list", {{{"first", 2}}, "x", false, {nullptr}}},
      {"name", "ok.txt"},
      {"raw", "a\xEF\xBF\xBD"},
      {"raw_hex", "61ff"},
  };
  EXPECT_EQ(json::parse(doc), want) << doc;
  EXPECT_EQ(doc.back(), '\n');
  EXPECT_EQ(doc.find('\n'), doc.size() - 1);
}

TEST(JsonWriter, LongDocumentsReachTheSinkWhole) {
  StringSink sink;
  {
    Output out(sink);
    JsonWriter w(out);
    w.begin_array();
    for (std::int64_t n = 0; n < 100000; ++n) w.value(n);
    w.end_array();
    w.finish();
  }
  const json doc = json::parse(sink.text);
  ASSERT_EQ(doc.size(), 100000U);
  EXPECT_EQ(doc[99999], 99999);
}

}  // namespace
}  // namespace qvn::cli
