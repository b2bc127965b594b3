// qvn-check on Linux and other POSIX systems: the command's system is file descriptors 0-2 and
// the POSIX file system.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/language.h"
#include "platform/posix/inotify_watch.h"
#include "platform/posix/posix_file_system.h"
#include "programs/gettext_catalog.h"

namespace {

// Writes straight to a descriptor that it neither owns nor closes, with no buffer of its own, so
// there is nothing to flush at exit.
class FdSink final : public qvn::cli::Sink {
 public:
  explicit FdSink(int fd) : fd_(fd) {}
  bool write(std::string_view bytes) override {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      // A signal that arrives before anything is written is no failure; the same bytes are tried
      // again.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A write that takes nothing and says no error has run out of room.
        failure_ = std::strerror(n < 0 ? errno : ENOSPC);
        return false;
      }
      // A pipe or terminal may take only part of the bytes, so the loop goes on with the rest.
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // The reason stays from the last write that failed; a later success does not clear it.
  std::string failure() const override { return failure_; }

 private:
  int fd_;
  std::string failure_;
};

class FdSource final : public qvn::cli::Source {
 public:
  explicit FdSource(int fd, bool owned) : fd_(fd), owned_(owned) {}
  FdSource(const FdSource&) = delete;
  FdSource& operator=(const FdSource&) = delete;
  ~FdSource() override {
    // Standard input is passed as not owned and so stays open; a listing opened by path is closed
    // here.
    if (owned_) ::close(fd_);
  }
  qvn::cli::SourceRead read(std::span<char> into) override {
    for (;;) {
      const ssize_t n = ::read(fd_, into.data(), into.size());
      // Zero bytes is the end of the input and is returned as a success with a count of 0.
      if (n >= 0) return {static_cast<std::size_t>(n), true, {}};
      if (errno != EINTR) return {0, false, std::strerror(errno)};
    }
  }

 private:
  int fd_;
  bool owned_;
};

class PosixSystem final : public qvn::cli::System {
 public:
  qvn::FileSystem& file_system() override { return fs_; }
  qvn::cli::Sink& standard_output() override { return out_; }
  qvn::cli::Sink& standard_error() override { return err_; }
  std::unique_ptr<qvn::cli::Source> open_listing(const std::string& path,
                                                 std::string& reason) override {
    // A file that is really named "-" can still be reached as "./-".
    if (path == "-") return std::make_unique<FdSource>(0, false);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // errno is read at once, before another call can change it.
      reason = std::strerror(errno);
      return nullptr;
    }
    return std::make_unique<FdSource>(fd, true);
  }
  std::string_view path_separators() const override { return "/"; }
  // Paths are plain bytes here, so the text is taken over without conversion.
  std::filesystem::path path_of(const std::string& utf8) override { return utf8; }
  bool standard_output_is_terminal() override { return ::isatty(1) == 1; }
  bool standard_error_is_terminal() override { return ::isatty(2) == 1; }
  std::unique_ptr<qvn::FolderWatch> folder_watch(qvn::FsStatus& error) override {
    return qvn::make_inotify_watch(error);
  }

 private:
  qvn::PosixFileSystem fs_;
  FdSink out_{1};
  FdSink err_{2};
};

// Japanese where the user's environment asks for it and its catalog is installed.
void use_the_users_language(qvn::GettextCatalog& catalog) {
  const auto environment = [](const char* name) -> const char* { return std::getenv(name); };
  // For any other language no catalog is set and the messages stay English.
  if (qvn::cli::language_from_environment(environment) != qvn::cli::Language::japanese) return;
  std::error_code error;
  // The link gives the real place of the executable, however it was called, and the catalog is
  // looked for relative to that. Where /proc cannot be read, the messages stay English.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error && qvn::GettextCatalog::bind(program, "ja")) qvn::cli::use_catalog(&catalog);
}

}  // namespace

// The converters and the argument vector allocate too, so they are made inside the handler
// that tells a failed allocation for what it is.
int main(int argc, char** argv) {
  // Made outside the try block, since `catalog` and `system` are already destroyed when a handler
  // runs.
  FdSink err(2);
  try {
    qvn::GettextCatalog catalog;
    use_the_users_language(catalog);
    PosixSystem system;
    return qvn::cli::run_qvn_check(std::vector<std::string>(argv + 1, argv + argc), system);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception, so its handler has to come first. The message is a
    // literal and needs no string built for it.
    err.write("qvn-check: out of memory\n");
  } catch (const std::exception& e) {
    err.write("qvn-check: ");
    err.write(e.what());
    err.write("\n");
  }
  // Reached only from the two handlers; a normal run returns its own status above.
  return static_cast<int>(qvn::cli::ExitStatus::error);
}
