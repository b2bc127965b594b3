/*
 * Extracts a serial from a name's code page 932 bytes, then maps the four span offsets back to the
 * UTF-8 name.
 */
#include "cli/cp932_serial.h"

namespace qvn::cli {

bool counts_bytes(Rule rule) {
  return rule == Rule::trailing || rule == Rule::position;
}

std::optional<Extracted> serial_in_cp932(std::string_view cp932,
                                         const std::vector<std::size_t>& starts, Rule rule,
                                         Positions positions) {
  std::optional<Extracted> e = extract_serial(cp932, rule, positions);
  if (e) {
    // Offsets index `starts` unchecked, so it needs an entry for whatever offset the extraction
    // returns, ends included.
    e->begin = starts[e->begin];
    e->end = starts[e->end];
    e->mark_begin = starts[e->mark_begin];
    e->mark_end = starts[e->mark_end];
  }
  return e;
}

}  // namespace qvn::cli
