#include "check/entry_names.h"

#include <array>
#include <charconv>

namespace qvn {
namespace {

// The digits of a whole number at least 0, padded with 0 to `width`.
std::string digits_of(std::int64_t whole, std::size_t width) {
  std::array<char, 24> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), whole).ptr;
  const auto count = static_cast<std::size_t>(end - buffer.data());
  std::string out(width > count ? width - count : 0, '0');
  out.append(buffer.data(), count);
  return out;
}

}  // namespace

std::uint8_t EntryNames::form_index(std::string_view name, const Extracted& extracted) {
  const SerialNumber& number = extracted.number;
  if (extracted.kind != Extracted::Kind::number || number.decimals != 0 || number.scaled < 0 ||
      extracted.begin > extracted.end || extracted.end > name.size()) {
    return kWhole;
  }
  const std::string_view head = name.substr(0, extracted.begin);
  const std::string_view tail = name.substr(extracted.end);
  const std::size_t width = extracted.padded_width;
  // Only a name that its form and number give back exactly is kept as a form.
  if (name.substr(extracted.begin, extracted.end - extracted.begin) !=
      digits_of(number.scaled, width)) {
    return kWhole;
  }
  const auto same = [&](const Form& form) {
    return form.width == width && form.head == head && form.tail == tail;
  };
  if (last_form_ < forms_.size() && same(forms_[last_form_])) {
    return static_cast<std::uint8_t>(last_form_);
  }
  for (std::size_t i = 0; i < forms_.size(); ++i) {
    if (same(forms_[i])) return static_cast<std::uint8_t>(last_form_ = i);
  }
  if (forms_.size() == kMostForms) return kWhole;
  forms_.push_back(Form{std::string(head), std::string(tail), width});
  last_form_ = forms_.size() - 1;
  return static_cast<std::uint8_t>(last_form_);
}

void EntryNames::add(std::string_view name, const Extracted& extracted) {
  const std::uint8_t form = form_index(name, extracted);
  form_of_.push_back(form);
  if (form == kWhole) whole_.add(name);
}

std::size_t EntryNames::reserved_bytes() const {
  std::size_t bytes = form_of_.capacity() + whole_.reserved_bytes();
  for (const Form& form : forms_) bytes += form.head.capacity() + form.tail.capacity();
  return bytes;
}

std::string EntryNames::Cursor::next(SerialNumber number) {
  const std::uint8_t form = names_.form_of_[entry_++];
  if (form == kWhole) return std::string(names_.whole_[whole_++]);
  const Form& f = names_.forms_[form];
  return f.head + digits_of(number.scaled, f.width) + f.tail;
}

void EntryNames::Cursor::skip() {
  if (names_.form_of_[entry_++] == kWhole) ++whole_;
}

}  // namespace qvn
