// The names of a run's entries, kept where a finding must name them. Most names are the same
// bytes around their number ("shot." and ".exr" around 0001): such a name is kept as one byte
// naming that form, and made again from the number its entry carries; any other name is kept
// whole. Needs the number rules' results only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "check/extraction.h"
#include "check/name_store.h"
#include "check/serial_number.h"

namespace qvn {

// `head`, `whole` padded with 0 to `width` as printf pads it (-005), then `tail`: a form's name.
std::string form_name(std::string_view head, std::string_view tail, std::size_t width,
                      std::int64_t whole);
// Whether `span` is the digits of `whole` padded with 0 to `width`, as form_name writes them.
bool spells(std::string_view span, std::int64_t whole, std::size_t width);

class EntryNames {
 public:
  // `extracted` is what the name carries, its spans in bytes of `name`.
  void add(std::string_view name, const Extracted& extracted);
  std::size_t size() const { return form_of_.size(); }
  // Whether the number of the entry at `index` is a fraction (such a name is kept whole).
  bool carries_fraction(std::size_t index) const { return form_of_[index] == kFraction; }
  // The bytes held for names, used or not.
  std::size_t reserved_bytes() const;

  // Reads the names back in listing order.
  class Cursor {
   public:
    explicit Cursor(const EntryNames& names) : names_(names) {}
    // The next entry's name, given the number that entry carries.
    std::string next(SerialNumber number);
    // Passes over the next entry.
    void skip();

   private:
    const EntryNames& names_;
    std::size_t entry_ = 0;
    std::size_t whole_ = 0;  // the next name kept whole
  };

 private:
  // A handful covers a run's forms (padded and not, a copy mark); more are kept whole.
  static constexpr std::size_t kMostForms = 16;
  // Names kept whole: an entry with a whole number, or with a fraction.
  static constexpr std::uint8_t kWhole = 0xFF;
  static constexpr std::uint8_t kFraction = 0xFE;
  struct Form {
    std::string_view head() const { return std::string_view(around).substr(0, head_size); }
    std::string_view tail() const { return std::string_view(around).substr(head_size); }
    std::string around;           // the bytes before the number, then those after it
    std::uint32_t head_size = 0;  // of those before
    std::uint32_t width = 0;      // the number's digits padded with 0 to this many
  };
  std::uint8_t form_index(std::string_view name, const Extracted& extracted);

  std::vector<Form> forms_;
  std::size_t last_form_ = 0;          // where the next name's form is looked for first
  std::vector<std::uint8_t> form_of_;  // each entry's form, or kWhole or kFraction
  NameStore whole_;                    // the names kept whole, in listing order
};

}  // namespace qvn
