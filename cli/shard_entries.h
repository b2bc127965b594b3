// A folder's entries that yield a number, kept for `--shard` so that documents from several
// parts of one listing can be merged into what one run over the whole would find. Most names
// are the same bytes around their number: those are kept as that form and the numbers it
// carries, as ranges; any other name is kept whole. Needs check/ and the JSON writer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "check/entry_names.h"
#include "check/extraction.h"
#include "cli/json_writer.h"

namespace qvn::cli {

class ShardEntries {
 public:
  // `key` is the folder's one spelling, by which the merge knows it again in other documents.
  explicit ShardEntries(std::string key) : key_(std::move(key)) {}
  // A name in UTF-8 and what it yields, its spans in bytes of the name the rule read.
  void add(std::string_view name, const Extracted& extracted);
  // "entries": the key, the forms with their numbers, and the names kept whole.
  void write(JsonWriter& json);

 private:
  struct Form {
    std::string head;
    std::string tail;
    std::size_t width = 0;
    // first and last of runs of numbers that followed on as the names came; each entry is in
    // one of them, so a run that holds a number of another is a name listed again.
    std::vector<std::pair<std::int64_t, std::int64_t>> runs;
  };
  bool add_to_form(std::string_view name, const Extracted& extracted);

  std::string key_;
  std::vector<Form> forms_;
  std::unordered_map<std::string, std::size_t> form_index_;  // by head, width and tail
  std::size_t last_ = 0;                                     // the form the last name took
  std::vector<std::string> names_;
};

}  // namespace qvn::cli
