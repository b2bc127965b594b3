#include "cli/shard_entries.h"

#include <algorithm>
#include <limits>

namespace qvn::cli {

bool ShardEntries::add_to_form(std::string_view name, const Extracted& extracted) {
  const SerialNumber& number = extracted.number;
  if (extracted.kind != Extracted::Kind::number || number.decimals != 0 ||
      extracted.begin > extracted.end || extracted.end > name.size()) {
    return false;
  }
  const std::string_view head = name.substr(0, extracted.begin);
  const std::string_view span = name.substr(extracted.begin, extracted.end - extracted.begin);
  const std::string_view tail = name.substr(extracted.end);
  const std::size_t width = extracted.padded_width;
  // Only a name that its form gives back byte for byte is kept so; the merge makes it again.
  if (!spells(span, number.scaled, width)) return false;
  const auto same = [&](const Form& f) {
    return f.width == width && f.head == head && f.tail == tail;
  };
  if (last_ >= forms_.size() || !same(forms_[last_])) {
    std::string key = std::to_string(width);
    key.append(1, '\0').append(head).append(1, '\0').append(tail);
    const auto [at, added] = form_index_.try_emplace(std::move(key), forms_.size());
    if (added) forms_.push_back(Form{std::string(head), std::string(tail), width, {}});
    last_ = at->second;
  }
  auto& runs = forms_[last_].runs;
  // Most listings name a form's numbers in order, so most numbers extend the last run.
  if (!runs.empty() && runs.back().second < std::numeric_limits<std::int64_t>::max() &&
      runs.back().second + 1 == number.scaled) {
    runs.back().second = number.scaled;
  } else {
    runs.emplace_back(number.scaled, number.scaled);
  }
  return true;
}

void ShardEntries::add(std::string_view name, const Extracted& extracted) {
  if (!add_to_form(name, extracted)) names_.emplace_back(name);
}

void ShardEntries::write(JsonWriter& json) {
  json.key("entries").begin_object().text_field("key", key_);
  json.key("forms").begin_array();
  for (Form& form : forms_) {
    json.begin_object().text_field("head", form.head).text_field("tail", form.tail);
    json.key("width").value(static_cast<std::uint64_t>(form.width));
    // Ascending, and joined where one run follows on from another; runs that overlap (a name
    // listed twice) stay apart, so every entry is counted.
    std::sort(form.runs.begin(), form.runs.end());
    json.key("numbers").begin_array();
    for (std::size_t i = 0; i < form.runs.size();) {
      std::int64_t last = form.runs[i].second;
      std::size_t j = i + 1;
      for (; j < form.runs.size() && last < std::numeric_limits<std::int64_t>::max() &&
             form.runs[j].first == last + 1;
           ++j) {
        last = form.runs[j].second;
      }
      json.value(form.runs[i].first).value(last);
      i = j;
    }
    json.end_array().end_object();
  }
  json.end_array().key("names").begin_array();
  for (const std::string& name : names_) json.begin_object().text_field("name", name).end_object();
  json.end_array().end_object();
}

}  // namespace qvn::cli
