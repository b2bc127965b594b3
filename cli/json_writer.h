// A streaming JSON writer: each piece goes to the output as it is formed. Depends on cli/output.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cli/output.h"

namespace qvn::cli {

// `bytes` as a JSON string literal; each piece that is not well-formed UTF-8 becomes one U+FFFD
// (the maximal-subpart practice of Unicode, as careful JSON libraries replace).
void append_json_string(std::string& out, std::string_view bytes);

class JsonWriter {
 public:
  explicit JsonWriter(Output& out) : out_(out) {}

  JsonWriter& begin_object() { return open('{'); }
  JsonWriter& end_object() { return close('}'); }
  JsonWriter& begin_array() { return open('['); }
  JsonWriter& end_array() { return close(']'); }
  // A key of the program's own (plain ASCII); the next call writes its value.
  JsonWriter& key(std::string_view name);
  JsonWriter& value(std::string_view text);
  JsonWriter& value(const char* text) { return value(std::string_view(text)); }
  JsonWriter& value(std::int64_t number);
  JsonWriter& value(std::uint64_t number);
  JsonWriter& value(double number);
  JsonWriter& value(bool flag);
  JsonWriter& null();
  // "name": the text, and "name_hex": its exact bytes when they are not UTF-8.
  JsonWriter& text_field(std::string_view name, std::string_view bytes);
  // Ends the document with a newline.
  void finish() { out_ << '\n'; }

 private:
  JsonWriter& open(char bracket);
  JsonWriter& close(char bracket);
  void separate();

  Output& out_;
  std::vector<bool> has_items_;  // one per open object or array
  bool after_key_ = false;
};

}  // namespace qvn::cli
