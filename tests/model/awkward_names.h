// Random listings of awkward names for comparing qvn-check with the model: long digit runs,
// multiples of powers of two, fractions, copy marks, padding changes, double-byte characters.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/model/model_compare.h"

namespace qvn::model {

enum class Output { text, ranges, json };

// What a family of cases has in common; the rest is drawn for each case.
struct Shape {
  Rule rule = Rule::leading;
  bool sequences = false;
  Output output = Output::text;
};

// Pieces of names: each in UTF-8 and in code page 932.
struct Piece {
  const char* utf8;
  const char* cp932;
};

// A name made of pieces.
class NameBuilder {
 public:
  NameBuilder& add(const Piece& piece);
  NameBuilder& ascii(const std::string& text);
  const Name& name() const { return name_; }
  std::size_t cp932_size() const { return name_.cp932.size(); }

 private:
  Name name_ = ascii_name("");
};

// The same generator for the same seed, on every platform and standard library.
class CaseGenerator {
 public:
  explicit CaseGenerator(std::uint64_t seed) : rng_(seed) {}
  // A case of the shape; where each missing number takes a line, one that lists few of them.
  Case next(const Shape& shape);

 private:
  Case draw(const Shape& shape);
  std::uint64_t below(std::uint64_t n);  // 0 .. n-1
  bool one_in(std::uint64_t n) { return below(n) == 0; }
  template <class T, std::size_t N>
  const T& pick(const T (&items)[N]) {
    return items[below(N)];
  }
  void add_series(Case& c, const std::string& folder, Rule rule, int head_bytes, int tail_bytes);
  void add_filler(Case& c, const std::string& folder);
  void choose_expected(Case& c);

  std::mt19937_64 rng_;
  std::int64_t base_ = 0;  // the last series' smallest number, for the expected ends
  std::int64_t top_ = 0;
};

}  // namespace qvn::model
