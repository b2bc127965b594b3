// The JSON reader that --merge takes its documents with, on any bytes, for the documents come
// from other machines: it never crashes or hangs; what it accepts is written back and read again
// as the same value (so it accepts JSON alone, as the program writes it); and a document is
// merged as its parts are, its folders cut into two documents with its header, byte for byte
// with the same messages and status. Any difference aborts.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.h"
#include "cli/json_reader.h"
#include "cli/json_writer.h"
#include "platform/posix/posix_file_system.h"
#include "tests/cli/string_sink.h"

namespace {

using qvn::cli::JsonValue;
using Kind = JsonValue::Kind;

// A document claiming more entries than this takes the memory and time they would: the merge
// is left out where any number of the text has more digits.
constexpr std::size_t kMostDigits = 5;

void write(const JsonValue& v, std::string& out);

template <class Items, class Each>
void write_list(const Items& items, std::string& out, Each&& each) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    each(items[i]);
  }
}

// A real keeps a point or an exponent, so that it reads back as a real.
void write_real(double real, std::string& out) {
  char buffer[64];
  const char* const end = std::to_chars(buffer, buffer + sizeof buffer, real).ptr;
  const std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  out += text;
  if (text.find_first_of(".eE") == std::string_view::npos) out += ".0";
}

void write(const JsonValue& v, std::string& out) {
  switch (v.kind) {
    case Kind::null:
      out += "null";
      return;
    case Kind::boolean:
      out += v.boolean ? "true" : "false";
      return;
    case Kind::integer:
      out += std::to_string(v.integer);
      return;
    case Kind::real:
      return write_real(v.real, out);
    case Kind::text:
      return qvn::cli::append_json_string(out, v.text);
    case Kind::array:
      out += '[';
      write_list(v.wholes, out, [&](std::int64_t n) { out += std::to_string(n); });
      write_list(v.items, out, [&](const JsonValue& item) { write(item, out); });
      out += ']';
      return;
    case Kind::object:
      out += '{';
      write_list(v.items, out, [&](const JsonValue& member) {
        qvn::cli::append_json_string(out, member.key);
        out += ':';
        write(member, out);
      });
      out += '}';
      return;
  }
}

std::string written(const JsonValue& v) {
  std::string out;
  write(v, out);
  return out;
}

// The document with its header and the folders from `from` to `to` alone.
std::string part_of(const JsonValue& doc, const JsonValue& folders, std::size_t from,
                    std::size_t to) {
  JsonValue part = doc;
  for (JsonValue& member : part.items) {
    if (member.key != "folders") continue;
    member.items.assign(folders.items.begin() + static_cast<std::ptrdiff_t>(from),
                        folders.items.begin() + static_cast<std::ptrdiff_t>(to));
  }
  return written(part);
}

class TextSource final : public qvn::cli::Source {
 public:
  explicit TextSource(std::string text) : text_(std::move(text)) {}
  qvn::cli::SourceRead read(std::span<char> into) override {
    const std::size_t n = std::min(into.size(), text_.size() - at_);
    std::memcpy(into.data(), text_.data() + at_, n);
    at_ += n;
    return {n, true, {}};
  }

 private:
  std::string text_;
  std::size_t at_ = 0;
};

// Serves the documents in turn, whatever file is asked for, so that every message names the
// same file in either run.
class Documents final : public qvn::cli::System {
 public:
  explicit Documents(std::vector<std::string> documents) : documents_(std::move(documents)) {}
  qvn::FileSystem& file_system() override { return fs_; }
  qvn::cli::Sink& standard_output() override { return out; }
  qvn::cli::Sink& standard_error() override { return err; }
  std::unique_ptr<qvn::cli::Source> open_listing(const std::string& /*path*/,
                                                 std::string& reason) override {
    if (next_ < documents_.size()) return std::make_unique<TextSource>(documents_[next_++]);
    reason = "no more documents";
    return nullptr;
  }
  std::string_view path_separators() const override { return "/"; }
  std::filesystem::path path_of(const std::string& utf8) override { return utf8; }

  qvn::cli::StringSink out;
  qvn::cli::StringSink err;

 private:
  qvn::PosixFileSystem fs_;
  std::vector<std::string> documents_;
  std::size_t next_ = 0;
};

struct Merged {
  int status;
  std::string out;
  std::string err;
  bool operator==(const Merged&) const = default;
};

Merged merge(const std::vector<std::string>& documents) {
  Documents system(documents);
  std::vector<std::string> args = {"--merge", "--json"};
  args.insert(args.end(), documents.size(), "doc.json");
  const int status = qvn::cli::run_qvn_check(args, system);
  return {status, std::move(system.out.text), std::move(system.err.text)};
}

bool has_long_number(std::string_view text) {
  std::size_t run = 0;
  for (const char c : text) {
    run = c >= '0' && c <= '9' ? run + 1 : 0;
    if (run > kMostDigits) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const qvn::cli::JsonRead read = qvn::cli::read_json(text);
  if (!read.value) {
    if (read.error.empty()) std::abort();
    return 0;
  }
  const qvn::cli::JsonRead again = qvn::cli::read_json(written(*read.value));
  if (!again.value || !(*again.value == *read.value)) std::abort();
  const JsonValue* folders = read.value->is(Kind::object) ? read.value->find("folders") : nullptr;
  if (folders == nullptr || !folders->is(Kind::array) || has_long_number(text)) return 0;
  const Merged whole = merge({text});
  // The first document's folders name the merge's operands, which the options must take.
  if (whole.err.find("cannot be merged") != std::string::npos) return 0;
  const std::size_t half = folders->items.size() / 2;
  const Merged parts = merge({part_of(*read.value, *folders, 0, half),
                              part_of(*read.value, *folders, half, folders->items.size())});
  if (!(parts == whole)) std::abort();
  return 0;
}
