// Reading a JSON document back into values, for documents this program wrote: JSON's own form
// alone, its strings UTF-8 (RFC 8259), so that what is read can be written back. Depends on text/.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::cli {

struct JsonValue {
  enum class Kind { null, boolean, integer, real, text, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  std::int64_t integer = 0;  // a number without fraction or exponent that a 64-bit integer holds
  double real = 0;           // any other number
  std::string text;          // the bytes a string stands for, \u escapes as UTF-8
  std::vector<JsonValue> items;  // an array's values, or an object's members in their order
  // An array of whole numbers alone keeps them here instead, where they take far less room.
  std::vector<std::int64_t> wholes;
  std::string key;  // the name of an object's member

  // The member called `name` of an object, or none.
  const JsonValue* find(std::string_view name) const;
  bool is(Kind k) const { return kind == k; }
  friend bool operator==(const JsonValue&, const JsonValue&) = default;
};

struct [[nodiscard]] JsonRead {
  std::optional<JsonValue> value;
  std::string error;  // why and where, when value is empty
};

// The one value `text` holds, with nothing but blanks around it.
JsonRead read_json(std::string_view text);

}  // namespace qvn::cli
