#include "check/report_file.h"

#include "check/fatal_error.h"

namespace qvn {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndOfFile = "\x1A";
// Number lines are handed over in pieces of about this size.
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

void write_or_throw(FileWriter& writer, std::string_view bytes, int step) {
  const FsStatus s = writer.write(bytes);
  if (!s.ok()) throw FatalError(step, static_cast<int>(s.code), s.reason);
}

template <class Emit>
void for_each_line(const std::vector<NumberRange>& gaps, std::string& chunk, Emit&& emit) {
  for_each_number(gaps, [&](SerialNumber number) {
    append_serial_text(chunk, number);
    chunk.append(kLineEnd);
    emit();
  });
}

}  // namespace

void write_report(FileSystem& fs, const std::filesystem::path& target,
                  std::string_view folder_cp932, const std::vector<NumberRange>& gaps,
                  Pacer& pacer) {
  std::unique_ptr<FileWriter> writer;
  if (const FsStatus s = fs.open_writer(target, writer); !s.ok()) {
    throw FatalError(122, static_cast<int>(s.code), s.reason);
  }
  write_or_throw(*writer, std::string(folder_cp932).append(kLineEnd), 123);
  std::string chunk;
  for_each_line(gaps, chunk, [&] {
    pacer.tick();
    if (chunk.size() < kChunkBytes) return;
    write_or_throw(*writer, chunk, 125);
    chunk.clear();
  });
  if (!chunk.empty()) write_or_throw(*writer, chunk, 125);
  // A failure to add the end-of-file byte is not reported; the lines are complete without it.
  (void)writer->write(kEndOfFile);
  if (const FsStatus s = writer->commit(); !s.ok()) {
    throw FatalError(127, static_cast<int>(s.code), s.reason);
  }
}

std::string report_bytes(std::string_view folder_cp932, const std::vector<NumberRange>& gaps) {
  std::string out(folder_cp932);
  out.append(kLineEnd);
  for_each_line(gaps, out, [] {});
  out.append(kEndOfFile);
  return out;
}

}  // namespace qvn
