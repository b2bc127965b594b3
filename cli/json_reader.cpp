/*
 * Parses a JSON text by recursive descent, with one position, at_, shared by all reading methods.
 * Each value's reader starts on its first byte and leaves at_ just past it. A failure sets why_
 * and returns false through every level, and run then turns the reason and the position into the
 * error text. Numbers are matched against JSON's grammar before from_chars converts them.
 */
#include "cli/json_reader.h"

#include <charconv>
#include <optional>

#include "text/utf8.h"

namespace qvn::cli {
namespace {

// Nesting deeper than any document of this program, so that no input can exhaust the stack.
constexpr int kDeepest = 64;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The end of the digits from `at` on.
std::size_t digits_end(std::string_view text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// Where a number in JSON's own form, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, that begins
// at `at` ends; none where there is none. from_chars alone would take nan, inf, 01, 1. and .5.
std::optional<std::size_t> json_number_end(std::string_view text, std::size_t at) {
  if (at < text.size() && text[at] == '-') ++at;
  if (at >= text.size() || !is_digit(text[at])) return std::nullopt;
  // A leading 0 is the whole integer part, so 01 ends after the 0 and the caller then refuses the
  // 1 as an unexpected byte.
  at = text[at] == '0' ? at + 1 : digits_end(text, at);
  if (at < text.size() && text[at] == '.') {
    const std::size_t end = digits_end(text, at + 1);
    if (end == at + 1) return std::nullopt;
    at = end;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t end = digits_end(text, at);
    if (end == at) return std::nullopt;
    at = end;
  }
  return at;
}

// Good for one run, since at_ is not set back. text_ is a view, so the caller's bytes must outlive
// the reader.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonRead run() {
    JsonValue value;
    blanks();
    if (!read_value(value, 0)) return fail();
    blanks();
    if (at_ != text_.size()) {
      why_ = "more after the document";
      return fail();
    }
    return JsonRead{std::move(value), {}};
  }

 private:
  JsonRead fail() const {
    // Bytes are told counting from 1, so a failure with at_ at 0 reads as byte 1.
    return JsonRead{std::nullopt, why_ + " at byte " + std::to_string(at_ + 1)};
  }
  bool refuse(const char* why) {
    why_ = why;
    return false;
  }
  void blanks() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
      ++at_;
    }
  }
  // Blanks are passed over even where c does not follow, so a refusal after a failed take points
  // at the byte that stands there instead.
  bool take(char c) {
    blanks();
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }
  bool word(std::string_view w) {
    // substr cuts short at the text's end, so tru merely compares unequal. What follows the word
    // is left to the caller: truex fails at the x.
    if (text_.substr(at_, w.size()) != w) return refuse("not a JSON value");
    at_ += w.size();
    return true;
  }

  bool read_value(JsonValue& v, int depth) {
    // The outermost value has depth 0 and each array or object adds 1, so a value inside 64 arrays
    // is read and one inside 65 is refused, before any further recursion.
    if (depth > kDeepest) return refuse("nested too deeply");
    blanks();
    if (at_ >= text_.size()) return refuse("the document ends early");
    switch (text_[at_]) {
      case '{':
        return read_object(v, depth);
      case '[':
        return read_array(v, depth);
      case '"':
        v.kind = JsonValue::Kind::text;
        return read_string(v.text);
      case 't':
        v.kind = JsonValue::Kind::boolean;
        v.boolean = true;
        return word("true");
      case 'f':
        v.kind = JsonValue::Kind::boolean;
        // Every caller passes a fresh value, so boolean is already false here, just as kind is
        // already null for the word null.
        return word("false");
      case 'n':
        return word("null");
      default:
        return read_number(v);
    }
  }

  bool read_object(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::object;
    ++at_;
    if (take('}')) return true;
    do {
      blanks();
      // Key and value share this one element. The reference holds through the recursive call
      // because nested values grow member.items, not v.items. A comma must lead to another key, so
      // a trailing one is refused.
      JsonValue& member = v.items.emplace_back();
      if (at_ >= text_.size() || text_[at_] != '"') return refuse("a key expected");
      if (!read_string(member.key)) return false;
      if (!take(':')) return refuse("':' expected");
      if (!read_value(member, depth + 1)) return false;
    } while (take(','));
    return take('}') || refuse("',' or '}' expected");
  }

  bool read_array(JsonValue& v, int depth) {
    v.kind = JsonValue::Kind::array;
    ++at_;
    if (take(']')) return true;
    do {
      JsonValue item;
      if (!read_value(item, depth + 1)) return false;
      // Integers gather in wholes until another kind of value turns up; from then on items is not
      // empty and takes integers too. For [1,2,"a"], 1 and 2 wait in wholes, then move into items
      // ahead of the text. continue jumps to the loop's condition, so the comma is still taken.
      if (item.is(JsonValue::Kind::integer) && v.items.empty()) {
        v.wholes.push_back(item.integer);
        continue;
      }
      // Not whole numbers alone after all: those read so far become values like any other.
      for (const std::int64_t whole : v.wholes) {
        JsonValue& earlier = v.items.emplace_back();
        earlier.kind = JsonValue::Kind::integer;
        earlier.integer = whole;
      }
      // Without this, the next value that is no integer would add the earlier ones a second time.
      v.wholes.clear();
      v.items.push_back(std::move(item));
    } while (take(','));
    return take(']') || refuse("',' or ']' expected");
  }

  bool read_number(JsonValue& v) {
    const std::optional<std::size_t> number_end = json_number_end(text_, at_);
    if (!number_end) return refuse("not a JSON value");
    const char* const begin = text_.data() + at_;
    const char* const end = text_.data() + *number_end;
    std::int64_t integer = 0;  // only a whole number keeps it, so that equal values compare equal
    const auto whole = std::from_chars(begin, end, integer);
    // from_chars stops at the first byte it cannot use: 1.5 yields 1 with ptr on the point, so ptr
    // must reach the end before the number counts as whole. 1e3 therefore becomes a real.
    if (whole.ec == std::errc{} && whole.ptr == end) {
      v.kind = JsonValue::Kind::integer;
      v.integer = integer;
      at_ = *number_end;
      return true;
    }
    // A fraction, an exponent, or a whole number beyond 64 bits.
    const auto real = std::from_chars(begin, end, v.real);
    // 1e400, for one, is out of range and is refused rather than kept as infinity.
    if (real.ec != std::errc{} || real.ptr != end) return refuse("a number beyond binary64");
    v.kind = JsonValue::Kind::real;
    at_ = *number_end;
    return true;
  }

  bool hex4(unsigned& code) {
    // at_ is at most the text's size here, so the unsigned subtraction cannot wrap.
    if (text_.size() - at_ < 4) return refuse("a \\u escape ends early");
    const auto r = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
    // 12G4 converts without an error but stops after two digits, so ptr has to show that all four
    // were used.
    if (r.ec != std::errc{} || r.ptr != text_.data() + at_ + 4) return refuse("a bad \\u escape");
    at_ += 4;
    return true;
  }

  // Takes one to four bytes by the size of code, each byte after the first carrying six bits: 0xE9
  // becomes C3 A9. The caller has ruled out surrogates, and a pair gives at most 0x10FFFF.
  static void append_utf8(std::string& out, unsigned code) {
    const auto byte = [&](unsigned b) { out.push_back(static_cast<char>(b)); };
    if (code < 0x80) {
      byte(code);
    } else if (code < 0x800) {
      byte(0xC0 | (code >> 6));
      byte(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      byte(0xE0 | (code >> 12));
      byte(0x80 | ((code >> 6) & 0x3F));
      byte(0x80 | (code & 0x3F));
    } else {
      byte(0xF0 | (code >> 18));
      byte(0x80 | ((code >> 12) & 0x3F));
      byte(0x80 | ((code >> 6) & 0x3F));
      byte(0x80 | (code & 0x3F));
    }
  }

  // A \u escape, a surrogate pair taken together.
  bool read_escaped_code(std::string& out) {
    unsigned code = 0;
    if (!hex4(code)) return false;
    if (code >= 0xD800 && code < 0xDC00 && text_.substr(at_, 2) == "\\u") {
      at_ += 2;
      unsigned low = 0;
      if (!hex4(low)) return false;
      if (low < 0xDC00 || low >= 0xE000) return refuse("a lone surrogate");
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xD800 && code < 0xE000) {
      return refuse("a lone surrogate");
    }
    append_utf8(out, code);
    return true;
  }

  bool read_string(std::string& out) {
    // The two strings run in parallel: n stands at index 5 of kFrom, and index 5 of kTo is the
    // line feed.
    static constexpr std::string_view kFrom = "\"\\/bfnrt";
    static constexpr std::string_view kTo = "\"\\/\b\f\n\r\t";
    ++at_;
    bool wide = false;  // a byte beyond ASCII, so that the string must be checked as UTF-8
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"' && (!wide || is_utf8(out))) return true;
      if (c == '"') {
        --at_;  // told at the string's end
        return refuse("a string that is not UTF-8");
      }
      // Only raw bytes set wide, as an escape appends well-formed UTF-8. The casts matter where
      // char is signed: a byte from 0x80 on would be negative and pass for a control byte.
      wide = wide || static_cast<unsigned char>(c) >= 0x80;
      if (static_cast<unsigned char>(c) < 0x20) return refuse("a control byte in a string");
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (at_ >= text_.size()) break;
      const char e = text_[at_++];
      if (e == 'u') {
        if (!read_escaped_code(out)) return false;
        continue;
      }
      const std::size_t which = kFrom.find(e);
      if (which == std::string_view::npos) return refuse("a bad escape");
      out.push_back(kTo[which]);
    }
    return refuse("a string ends early");
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string why_;
};

}  // namespace

// Goes through the members in document order. read_object keeps repeated names, so the first of
// them wins. The pointer leads into items and lasts only while items is unchanged.
const JsonValue* JsonValue::find(std::string_view name) const {
  for (const JsonValue& member : items) {
    if (member.key == name) return &member;
  }
  return nullptr;
}

JsonRead read_json(std::string_view text) {
  return Reader(text).run();
}

}  // namespace qvn::cli
