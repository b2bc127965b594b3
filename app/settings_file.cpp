#include "app/settings_file.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "text/number_read.h"
#include "text/number_text.h"

namespace qvn {
namespace {

constexpr char kEndOfFile = '\x1A';
// Far beyond any real record: the longest Windows path is 65,534 bytes in cp932.
constexpr std::size_t kRecordBytesMax = std::size_t{1} << 20;

// A number field's value as the reader takes it; nothing for a field it refuses.
std::optional<float> field_number(std::string_view bytes) {
  const NumberRead r = read_number(bytes);
  const float value = to_single(r.value);
  if (!r.is_number || r.end != bytes.size() || r.out_of_range || std::isinf(value)) {
    return std::nullopt;
  }
  return value;
}

// A position whose number text the reader would refuse is written as 0, so every record that is
// written reads back.
std::string position_text(double value) {
  const std::string text = number_text(value);
  std::string_view field = text;
  field.remove_prefix(field.front() == ' ' ? 1 : 0);
  field.remove_suffix(1);
  return field_number(field) ? text : number_text(0.0);
}

// The record has no way to hold a double quote inside the folder text, so such a folder is not
// kept.
std::string folder_text(const std::string& dir) {
  return dir.find('"') == std::string::npos ? "\"" + dir + "\"" : "\"\"";
}

struct Field {
  std::string bytes;
  bool quoted = false;
};

// Reads fields the way the record was written, and the way a person may have edited it. The
// first failure stays; every field after it reads as nothing.
class RecordReader {
 public:
  explicit RecordReader(std::string_view bytes) : data_(bytes) {
    data_.erase(std::remove(data_.begin(), data_.end(), '\0'), data_.end());
  }

  float number() {
    const Field f = field(true);
    const std::optional<float> value = f.quoted ? std::nullopt : field_number(f.bytes);
    if (!value) fail(kSettingsBadField);
    return value.value_or(0.0F);
  }

  std::string text() { return field(false).bytes; }

  int failure() const { return failure_; }

 private:
  bool at_end() const { return pos_ >= data_.size(); }
  bool at_final_mark() const { return pos_ + 1 == data_.size() && data_[pos_] == kEndOfFile; }
  void skip_blanks() {
    while (!at_end() && data_[pos_] == ' ') ++pos_;
  }

  // Consumes a separator: "," or ":", or a carriage return with the line feed after it.
  bool take_separator() {
    if (at_end()) return false;
    const char c = data_[pos_];
    if (c == ',' || c == ':') {
      ++pos_;
      return true;
    }
    if (c != '\r') return false;
    ++pos_;
    if (!at_end() && data_[pos_] == '\n') ++pos_;
    return true;
  }

  void fail(int code) {
    if (failure_ == 0) failure_ = code;
  }

  Field field(bool numeric) {
    if (failure_ != 0) return {};
    if (at_end()) {
      fail(kSettingsEndOfData);
      return {};
    }
    skip_blanks();
    if (at_final_mark()) {
      fail(kSettingsEndOfData);
      return {};
    }
    if (!at_end() && data_[pos_] == '"') return quoted();
    return unquoted(numeric);
  }

  Field quoted() {
    const std::size_t close = data_.find('"', ++pos_);
    Field f{data_.substr(pos_, close - pos_), true};
    if (close == std::string::npos) {
      pos_ = data_.size();
      return f;
    }
    pos_ = close + 1;
    skip_blanks();
    // Any other byte after the closing quote also ends the field, and goes with it.
    if (!take_separator() && !at_end() && !at_final_mark()) ++pos_;
    return f;
  }

  Field unquoted(bool numeric) {
    const std::size_t start = pos_;
    while (!at_end() && !at_final_mark()) {
      const char c = data_[pos_];
      if (c == ',' || c == ':' || c == '\r') break;
      if (numeric && c == ' ') break;
      ++pos_;
    }
    Field f{data_.substr(start, pos_ - start), false};
    skip_blanks();
    take_separator();
    while (!f.bytes.empty() && f.bytes.back() == ' ') f.bytes.pop_back();
    return f;
  }

  std::string data_;
  std::size_t pos_ = 0;
  int failure_ = 0;
};

SettingsStatus failed(SettingsStatus::Phase phase, const FsStatus& s) {
  return {phase, static_cast<int>(s.code), s.reason};
}

}  // namespace

SettingsStatus parse_settings(std::string_view bytes, Settings& out) {
  RecordReader reader(bytes);
  Settings s;
  s.rule = reader.number();
  s.report_dir_cp932 = reader.text();
  s.pos_from = reader.number();
  s.pos_to = reader.number();
  if (reader.failure() != 0) return {SettingsStatus::Phase::read, reader.failure(), {}};
  out = std::move(s);
  return {};
}

SettingsStatus read_settings(FileSystem& fs, const std::filesystem::path& file, Settings& out) {
  std::string bytes;
  if (const FsStatus s = fs.read_file(file, kRecordBytesMax, bytes); !s.ok()) {
    return failed(SettingsStatus::Phase::open, s);
  }
  return parse_settings(bytes, out);
}

std::vector<std::string> settings_pieces(const SettingsRecord& record) {
  return {number_text(record.rule),       ",", folder_text(record.report_dir_cp932), ",",
          position_text(record.pos_from), ",", position_text(record.pos_to),         ",",
          std::string(1, kEndOfFile)};
}

SettingsStatus write_settings(FileSystem& fs, const std::filesystem::path& file,
                              const SettingsRecord& record) {
  using Phase = SettingsStatus::Phase;
  std::unique_ptr<FileWriter> writer;
  if (const FsStatus s = fs.open_writer(file, writer); !s.ok()) return failed(Phase::create, s);
  // Each piece goes to the file as soon as it is formed; the end-of-file byte belongs to closing.
  const std::vector<std::string> pieces = settings_pieces(record);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (const FsStatus s = writer->write(pieces[i]); !s.ok()) {
      return failed(i + 1 == pieces.size() ? Phase::close : Phase::write, s);
    }
  }
  if (const FsStatus s = writer->commit(); !s.ok()) return failed(Phase::close, s);
  return {};
}

}  // namespace qvn
