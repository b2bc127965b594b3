/*
 * Keeps names compactly by splitting each around its number: names that share head, tail and
 * padding width share one form, so such an entry costs a single byte. Adding a name goes through
 * form_index, which uses spells to prove that form_name would give the same bytes back; a name
 * that fails this is stored in full. A Cursor walks the entries in the order they were added and
 * must be given each entry's own number.
 */
#include "check/entry_names.h"

#include <array>
#include <charconv>

namespace qvn {
namespace {

// Room for the digits of any 64-bit integer.
using Digits = std::array<char, 24>;

std::string_view digits_of(std::int64_t whole, Digits& buffer) {
  // The view points into buffer, so it must not outlive it. The smallest 64-bit integer needs the
  // most room, 20 characters with its sign.
  const char* const end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole).ptr;
  return {buffer.data(), static_cast<std::size_t>(end - buffer.data())};
}

}  // namespace

std::string form_name(std::string_view head, std::string_view tail, std::size_t width,
                      std::int64_t whole) {
  Digits buffer{};
  std::string_view digits = digits_of(whole, buffer);
  // The sign counts toward the width: -5 at width 4 already has two characters, so pad is 2 and
  // the result is -005.
  const std::size_t pad = width > digits.size() ? width - digits.size() : 0;
  std::string name(head);
  // As printf pads: the sign, then the zeros (-005).
  if (whole < 0) {
    name += '-';
    digits.remove_prefix(1);
  }
  name.append(pad, '0');
  name += digits;
  name += tail;
  return name;
}

bool spells(std::string_view span, std::int64_t whole, std::size_t width) {
  Digits buffer{};
  std::string_view digits = digits_of(whole, buffer);
  const std::size_t pad = width > digits.size() ? width - digits.size() : 0;
  if (whole < 0) {
    if (!span.starts_with('-')) return false;
    span.remove_prefix(1);
    digits.remove_prefix(1);
  }
  // The size test comes first, so substr(pad) stays within span. For 0 at width 3, the span 000
  // makes the search return npos, which passes as at least 2.
  return span.size() == pad + digits.size() && span.find_first_not_of('0') >= pad &&
         span.substr(pad) == digits;
}

std::uint8_t EntryNames::form_index(std::string_view name, const Extracted& extracted) {
  const SerialNumber& number = extracted.number;
  if (extracted.kind != Extracted::Kind::number || number.decimals != 0 ||
      extracted.begin > extracted.end || extracted.end > name.size()) {
    return kWhole;
  }
  const std::string_view head = name.substr(0, extracted.begin);
  const std::string_view tail = name.substr(extracted.end);
  const std::size_t width = extracted.padded_width;
  // Only a name that its form and number give back exactly is kept as a form.
  if (!spells(name.substr(extracted.begin, extracted.end - extracted.begin), number.scaled,
              width)) {
    return kWhole;
  }
  const auto same = [&](const Form& form) {
    return form.width == width && form.head() == head && form.tail() == tail;
  };
  if (last_form_ < forms_.size() && same(forms_[last_form_])) {
    return static_cast<std::uint8_t>(last_form_);
  }
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    if (same(forms_[i])) return static_cast<std::uint8_t>(last_form_ = i);
  }
  // With at most 16 forms, an index never reaches kFraction or kWhole.
  if (forms_.size() == kMostForms) return kWhole;
  forms_.push_back(Form{std::string(head).append(tail), static_cast<std::uint32_t>(head.size()),
                        static_cast<std::uint32_t>(width)});
  last_form_ = forms_.size() - 1;
  return static_cast<std::uint8_t>(last_form_);
}

void EntryNames::add(std::string_view name, const Extracted& extracted) {
  std::uint8_t form = form_index(name, extracted);
  // form_index answers kWhole for a fraction too; the separate mark lets carries_fraction tell it
  // apart.
  if (form == kWhole && extracted.number.decimals > 0) form = kFraction;
  form_of_.push_back(form);
  if (form >= kFraction) whole_.add(name);
}

std::size_t EntryNames::reserved_bytes() const {
  std::size_t bytes = form_of_.capacity() + whole_.reserved_bytes();
  for (const Form& form : forms_) bytes += form.around.capacity();
  return bytes;
}

std::string EntryNames::Cursor::next(SerialNumber number) {
  const std::uint8_t form = names_.form_of_[entry_++];
  if (form >= kFraction) return std::string(names_.whole_[whole_++]);
  const Form& f = names_.forms_[form];
  return form_name(f.head(), f.tail(), f.width, number.scaled);
}

void EntryNames::Cursor::skip() {
  // whole_ must move on here too, or a later next would return the wrong name.
  if (names_.form_of_[entry_++] >= kFraction) ++whole_;
}

}  // namespace qvn
