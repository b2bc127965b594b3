// The floor for listing a folder: getdents64 into one buffer until the folder ends, and nothing
// else. Prints how many entries it saw, so that the loop cannot be left out.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

namespace {

// The record head of getdents64: inode, offset, record length, type; the name follows.
constexpr std::size_t kRecordLengthAt = 16;

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: list_floor FOLDER\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    std::perror(argv[1]);
    return 2;
  }
  alignas(8) static std::array<char, 32768> buffer;
  long entries = 0;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer.data(), buffer.size());
    if (n < 0) {
      std::perror(argv[1]);
      return 2;
    }
    if (n == 0) break;
    for (long at = 0; at < n;) {
      unsigned short length = 0;
      std::memcpy(&length, buffer.data() + at + kRecordLengthAt, sizeof length);
      at += length;
      ++entries;
    }
  }
  ::close(fd);
  std::printf("%ld\n", entries);
  return 0;
}
