/*
 * Texts go through one process-wide catalog pointer, then through a single pass from left to right
 * that fills in the arguments, so a "%1" inside an argument is copied as it is.
 */
#include "cli/messages.h"

#include <algorithm>

namespace qvn::cli {
namespace {

const Catalog* g_catalog = nullptr;

}  // namespace

void use_catalog(const Catalog* catalog) {
  g_catalog = catalog;
}

std::string_view tr(std::string_view english) {
  if (g_catalog == nullptr) return english;
  const std::string_view found = g_catalog->find(english);
  // An entry with an empty translation counts as no entry.
  return found.empty() ? english : found;
}

std::string format(std::string_view pattern, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(pattern.size());
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    // A "%" at the end or before any other character stays as written; "%3" with two arguments
    // vanishes.
    if (pattern[i] != '%' || (next != '%' && (next < '1' || next > '9'))) {
      out += pattern[i];
      continue;
    }
    ++i;
    const auto index = static_cast<std::size_t>(next - '1');
    if (next == '%') {
      out += '%';
    } else if (index < args.size()) {
      out += *(args.begin() + index);
    }
  }
  return out;
}

std::string_view TableCatalog::find(std::string_view english) const {
  const auto it = std::find_if(entries_.begin(), entries_.end(),
                               [&](const CatalogEntry& e) { return e.english == english; });
  return it == entries_.end() ? std::string_view{} : it->translated;
}

}  // namespace qvn::cli
