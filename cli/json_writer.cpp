/*
 * Forms JSON tokens one at a time in the output's buffer, remembering only what commas need: a
 * flag for each open bracket and a mark that a key awaits its value. Keys, values and opening
 * brackets pass through separate() first, which writes the comma or uses up the mark, so a caller
 * supplies no separators. The caller keeps brackets balanced and follows each key with one value.
 */
#include "cli/json_writer.h"

#include <array>
#include <charconv>
#include <cmath>

#include "text/utf8.h"

namespace qvn::cli {
namespace {

void append_escape(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out.append("\\\"");
      return;
    case '\\':
      out.append("\\\\");
      return;
    case '\n':
      out.append("\\n");
      return;
    case '\r':
      out.append("\\r");
      return;
    case '\t':
      out.append("\\t");
      return;
    case '\b':
      out.append("\\b");
      return;
    case '\f':
      out.append("\\f");
      return;
    default:
      break;
  }
  static constexpr std::string_view kHex = "0123456789abcdef";
  out.append("\\u00").push_back(kHex[c >> 4]);
  out.push_back(kHex[c & 0xF]);
}

bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

template <class Number>
void append_number(std::string& out, Number number) {
  // Room for the longest result: 20 characters for a 64-bit integer, 24 for a double in shortest
  // form, so to_chars does not run out of space.
  std::array<char, 32> digits{};
  const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), r.ptr);
}

}  // namespace

void append_json_string(std::string& out, std::string_view bytes) {
  out.push_back('"');
  std::size_t run = 0;  // start of the bytes that go out as they are
  std::size_t i = 0;
  const auto take_run = [&] { out.append(bytes.substr(run, i - run)); };
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80 && !needs_escape(c)) {
      ++i;
    } else if (c < 0x80) {
      take_run();
      append_escape(out, c);
      run = ++i;
    } else if (const Utf8Sequence seq = utf8_at(bytes, i); seq.valid) {
      i += seq.length;
    } else {
      // The bytes before the bad piece go out first, then U+FFFD stands in for it and a new run
      // starts behind it. The loop relies on seq.length being at least 1 here too.
      take_run();
      out.append("\xEF\xBF\xBD");
      i += seq.length;
      run = i;
    }
  }
  take_run();
  out.push_back('"');
}

void JsonWriter::separate() {
  // The comma, if one was due, went out before the key, so its value only clears the mark. In
  // [1,2] the 1 finds the flag false and sets it; the 2 finds it set and writes the comma.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (has_items_.empty()) return;
  if (has_items_.back()) out_ << ',';
  has_items_.back() = true;
}

JsonWriter& JsonWriter::open(char bracket) {
  separate();
  out_ << bracket;
  has_items_.push_back(false);
  return *this;
}

JsonWriter& JsonWriter::close(char bracket) {
  // Needs an open bracket, since pop_back on an empty vector is undefined.
  has_items_.pop_back();
  out_ << bracket;
  out_.maybe_flush();
  return *this;
}

JsonWriter& JsonWriter::key(std::string_view name) {
  separate();
  append_json_string(out_.buffer(), name);
  out_ << ':';
  after_key_ = true;
  return *this;
}

JsonWriter& JsonWriter::value(std::string_view text) {
  separate();
  append_json_string(out_.buffer(), text);
  return *this;
}

JsonWriter& JsonWriter::value(std::int64_t number) {
  separate();
  append_number(out_.buffer(), number);
  return *this;
}

JsonWriter& JsonWriter::value(std::uint64_t number) {
  separate();
  append_number(out_.buffer(), number);
  return *this;
}

JsonWriter& JsonWriter::value(double number) {
  // null() calls separate() itself, so this returns before the call below; two calls would put two
  // commas in an array.
  if (!std::isfinite(number)) return null();  // JSON has no infinities
  separate();
  append_number(out_.buffer(), number);
  return *this;
}

JsonWriter& JsonWriter::value(bool flag) {
  separate();
  out_ << (flag ? "true" : "false");
  return *this;
}

JsonWriter& JsonWriter::null() {
  separate();
  out_ << "null";
  return *this;
}

JsonWriter& JsonWriter::text_field(std::string_view name, std::string_view bytes) {
  key(name).value(bytes);
  // The value above shows U+FFFD for ill-formed bytes, so a lone byte 0xFF in "name" also gives
  // "name_hex":"ff".
  if (is_utf8(bytes)) return *this;
  std::string hex;
  hex.reserve(bytes.size() * 2);
  static constexpr std::string_view kHex = "0123456789abcdef";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    hex.push_back(kHex[c >> 4]);
    hex.push_back(kHex[c & 0xF]);
  }
  return key(std::string(name) + "_hex").value(std::string_view(hex));
}

}  // namespace qvn::cli
