#include "check/name_feed.h"

#include <optional>

#include "text/ascii.h"

namespace qvn {
namespace {

// Leading and frame read only runs of ASCII digits, the same bytes in UTF-8 and code page 932,
// whose double-byte characters hold no digit byte; trailing and position count bytes.
bool counts_bytes(Rule rule) {
  return rule == Rule::trailing || rule == Rule::position;
}

// The number read from a name's code page 932 form, its spans moved back to the UTF-8 name
// through `starts`, so that a span edge inside a double-byte character falls on its start.
std::optional<Extracted> serial_in_cp932(std::string_view cp932,
                                         const std::vector<std::size_t>& starts, Rule rule,
                                         Positions positions) {
  std::optional<Extracted> e = extract_serial(cp932, rule, positions);
  if (e) {
    e->begin = starts[e->begin];
    e->end = starts[e->end];
    e->mark_begin = starts[e->mark_begin];
    e->mark_end = starts[e->mark_end];
  }
  return e;
}

}  // namespace

NameFeed::NameFeed(const CheckSettings& settings, FileSystem& fs)
    : files_only_(settings.rule == Rule::frame || settings.sequences),
      empty_(settings.empty),
      by_bytes_(counts_bytes(settings.rule)),
      rule_(settings.rule),
      positions_(settings.positions),
      fs_(fs) {}

std::optional<Extracted> NameFeed::number_of(std::string_view utf8, bool is_folder) {
  if (passes_over(is_folder)) return std::nullopt;
  return extract(utf8);
}

std::optional<Extracted> NameFeed::extract(std::string_view utf8) {
  if (!by_bytes_ || is_ascii(utf8)) return extract_serial(utf8, rule_, positions_);
  fs_.name_cp932(utf8, cp932_, starts_);
  return serial_in_cp932(cp932_, starts_, rule_, positions_);
}

std::optional<Extracted> NameFeed::add(NameCheck& check, std::string_view utf8, bool is_folder) {
  if (passes_over(is_folder)) return std::nullopt;
  std::optional<Extracted> extracted = extract(utf8);
  check.add(utf8, extracted);
  return extracted;
}

std::optional<Extracted> NameFeed::add(NameCheck& check, const FolderEntry& entry) {
  if (passes_over(entry.is_folder)) return std::nullopt;
  const std::string_view utf8 = fs_.name_utf8(entry.native, utf8_);
  std::optional<Extracted> extracted = extract(utf8);
  check.add(utf8, extracted, counts_empty(entry, extracted));
  return extracted;
}

// A listing with each entry's type where folders are passed over, and for the lengths of empty
// entries; the names alone otherwise.
FsStatus NameFeed::list(const std::filesystem::path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) {
  return files_only_ || empty_ ? fs_.list_entries(folder, visit) : fs_.list_names(folder, visit);
}

}  // namespace qvn
