#include "check/report_file.h"

namespace qvn {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEndOfFile = "\x1A";
// Number lines are handed over in pieces of about this size.
constexpr std::size_t kChunkBytes = std::size_t{64} * 1024;

// Ends the walk through the numbers at the first write that fails.
struct LinesFailed {
  FsStatus status;
};

void write_or_stop(FileWriter& writer, std::string_view bytes) {
  if (FsStatus s = writer.write(bytes); !s.ok()) throw LinesFailed{std::move(s)};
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

ReportWrite write_report(FileSystem& fs, const std::filesystem::path& target,
                         std::string_view folder_cp932, const std::vector<NumberRange>& gaps,
                         Pacer& pacer) {
  using Phase = ReportWrite::Phase;
  std::unique_ptr<FileWriter> writer;
  if (FsStatus s = fs.open_writer(target, writer); !s.ok()) return {Phase::opening, s};
  if (FsStatus s = writer->write(std::string(folder_cp932).append(kLineEnd)); !s.ok()) {
    return {Phase::folder_line, s};
  }
  try {
    std::string chunk;
    for_each_line(gaps, chunk, [&] {
      pacer.tick();
      if (chunk.size() < kChunkBytes) return;
      write_or_stop(*writer, chunk);
      chunk.clear();
    });
    if (!chunk.empty()) write_or_stop(*writer, chunk);
  } catch (const LinesFailed& failed) {
    return {Phase::number_line, failed.status};
  }
  // The end-of-file byte belongs to closing: a file without it is not the report, and must not
  // take the old one's place.
  if (FsStatus s = writer->write(kEndOfFile); !s.ok()) return {Phase::committing, s};
  return {Phase::committing, writer->commit()};
}

}  // namespace qvn
