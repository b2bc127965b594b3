/*
 * Gathers names and their numbers into one run, or into a split by sequence where the settings ask
 * for it, and builds the findings from that. check_folder lists the folder through a NameFeed,
 * which hands entries on to NameCheck, and calls finish once the listing is over.
 */
#include "check/folder_check.h"

#include <algorithm>

#include "check/name_feed.h"

namespace qvn {

NameCheck::NameCheck(const CheckSettings& settings, Pacer& pacer)
    : settings_(settings),
      pacer_(pacer),
      run_(settings.duplicates, settings.missing_bound),
      split_(settings.duplicates, settings.missing_bound) {}

void NameCheck::add(std::string_view name) {
  add(name, extract_serial(name, settings_.rule, settings_.positions));
}

void NameCheck::add(std::string_view name, const std::optional<Extracted>& extracted, bool empty) {
  // Ticks before the test, so that names without a number are paced too.
  pacer_.tick();
  if (!extracted) return;
  if (settings_.sequences) {
    split_.add(*extracted, name, empty);
  } else {
    run_.add(*extracted, name, empty);
  }
}

void NameCheck::add_following(std::string_view name, const Extracted& first, std::uint64_t count) {
  pacer_.tick();
  if (settings_.sequences) {
    split_.add_following(first, name, count);
  } else {
    run_.add_following(first.number.scaled, count);
  }
}

FolderCheck NameCheck::finish() {
  FolderCheck check;
  if (!settings_.sequences) {
    // Only the RunCheck part is assigned; the sequences and singles stay empty.
    static_cast<RunCheck&>(check) = run_.finish(settings_.expected, pacer_);
    return check;
  }
  check.sequences = split_.finish(settings_.expected, pacer_, check.singles);
  // Singles alone already make a result, and the loop below can only raise its outcome. Two
  // singles and one sequence with a serial_count of 5 give 7.
  if (!check.singles.empty()) {
    check.outcome = RunCheck::Outcome::none_missing;
    check.serial_count = check.singles.size();
  }
  for (const Sequence& sequence : check.sequences) {
    check.outcome = std::max(check.outcome, sequence.check.outcome);
    check.serial_count += sequence.check.serial_count;
    check.missing_count += sequence.check.missing_count;
    check.outside_count += sequence.check.outside_count;
    check.empty_count += sequence.check.empty_count;
  }
  return check;
}

FolderCheck check_folder(FileSystem& fs, const std::filesystem::path& folder,
                         const CheckSettings& settings, Pacer& pacer) {
  NameCheck names(settings, pacer);
  NameFeed feed(settings, fs);
  const FsStatus listing =
      feed.list(folder, [&](const FolderEntry& entry) { feed.add(names, entry); });
  FolderCheck check = names.finish();
  check.listing = listing;
  return check;
}

}  // namespace qvn
