// Writes COUNT listing lines shot.0000000001.exr, shot.0000000002.exr, ... to stdout (from
// shot.FIRST.exr on where FIRST is given), every SKIP-th number left out (none when SKIP is 0),
// at the speed of the pipe rather than of printf: the number's digits are counted up in place.
//
//     serial_lines COUNT [SKIP [FIRST]]
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kHead = "shot.";
constexpr std::string_view kTail = ".exr\n";
constexpr std::size_t kDigits = 10;
constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

bool write_all(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return 2;
  const std::uint64_t count = std::strtoull(argv[1], nullptr, 10);
  const std::uint64_t skip = argc >= 3 ? std::strtoull(argv[2], nullptr, 10) : 0;
  const std::uint64_t first = argc == 4 ? std::strtoull(argv[3], nullptr, 10) : 1;
  if (first == 0) return 2;
  std::string before = std::to_string(first - 1);
  if (before.size() > kDigits) return 2;
  before.insert(0, kDigits - before.size(), '0');
  std::string line = std::string(kHead) + before + std::string(kTail);
  const std::size_t last_digit = kHead.size() + kDigits - 1;
  std::string buffer;
  for (std::uint64_t n = first; n < first + count; ++n) {
    std::size_t at = last_digit;
    while (line[at] == '9') line[at--] = '0';
    ++line[at];
    if (skip != 0 && n % skip == 0) continue;
    buffer += line;
    if (buffer.size() < kFlushBytes) continue;
    if (!write_all(buffer)) return 1;
    buffer.clear();
  }
  return write_all(buffer) ? 0 : 1;
}
