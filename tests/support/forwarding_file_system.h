// The real file system, for tests that make one of its operations fail.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/posix/posix_file_system.h"

namespace qvn::test {

// Hands each overridden operation to a PosixFileSystem member, so a subclass overrides only the
// call it wants to fail or watch and still works on real files. FailingPiece wraps each writer it
// opens and compares every write with its piece, while ListingsAsked notes each listing before it
// passes it on. list_names is not forwarded here; ListingsAsked overrides it itself.
class ForwardingFileSystem : public FileSystem {
 public:
  using Path = std::filesystem::path;
  FsStatus current_directory(Path& out) override { return real_.current_directory(out); }
  FsStatus change_directory(const Path& folder) override { return real_.change_directory(folder); }
  FsStatus full_path(const Path& path, Path& out) override { return real_.full_path(path, out); }
  FsStatus list_entries(const Path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    return real_.list_entries(folder, visit);
  }
  FsStatus read_file(const Path& file, std::size_t max_bytes, std::string& bytes) override {
    return real_.read_file(file, max_bytes, bytes);
  }
  FsStatus open_writer(const Path& target, std::unique_ptr<FileWriter>& out) override {
    return real_.open_writer(target, out);
  }
  std::string_view name_utf8(NativeName native, std::string& scratch) override {
    return real_.name_utf8(native, scratch);
  }
  void name_cp932(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override {
    real_.name_cp932(utf8, cp932, starts);
  }
  std::string display_text(const Path& path) override { return real_.display_text(path); }
  std::string cp932_text(const Path& path) override { return real_.cp932_text(path); }
  Path from_cp932(std::string_view text) override { return real_.from_cp932(text); }

 protected:
  // Protected so that an override can still reach the real operation.
  PosixFileSystem real_;
};

// Writers whose write of exactly `piece` fails with `status`, as a disk that fills up there.
class FailingPiece final : public ForwardingFileSystem {
 public:
  FailingPiece(std::string piece, FsStatus status)
      : piece_(std::move(piece)), status_(std::move(status)) {}
  // Opens the real writer first: if that fails, its status is returned and `out` stays untouched.
  // Otherwise the caller gets a wrapper that owns the real writer.
  FsStatus open_writer(const Path& target, std::unique_ptr<FileWriter>& out) override {
    std::unique_ptr<FileWriter> real;
    if (FsStatus s = real_.open_writer(target, real); !s.ok()) return s;
    out = std::make_unique<Writer>(std::move(real), *this);
    return {};
  }

 private:
  class Writer final : public FileWriter {
   public:
    Writer(std::unique_ptr<FileWriter> real, const FailingPiece& owner)
        : real_(std::move(real)), owner_(owner) {}
    FsStatus write(std::string_view bytes) override {
      // Matches one whole call, not the stream: with piece "abc", a write of "abcd", or of "ab"
      // and then "c", goes through. A matching write leaves nothing on disk, and it fails again
      // each time it is repeated.
      if (bytes == owner_.piece_) return owner_.status_;
      return real_->write(bytes);
    }
    // No failed write is remembered here, so a commit after one still reaches the real writer.
    FsStatus commit() override { return real_->commit(); }

   private:
    std::unique_ptr<FileWriter> real_;
    // A reference, so the FailingPiece must outlive the writers it opened.
    const FailingPiece& owner_;
  };

  std::string piece_;
  FsStatus status_;
};

// The real file system, noting which listing each caller asked for: "types" or "names".
class ListingsAsked final : public ForwardingFileSystem {
 public:
  FsStatus list_entries(const Path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    // Noted before the call, so a listing that fails is recorded as well.
    asked.emplace_back("types");
    return real_.list_entries(folder, visit);
  }
  FsStatus list_names(const Path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override {
    asked.emplace_back("names");
    return real_.list_names(folder, visit);
  }
  // One entry per call, in call order, repeats included.
  std::vector<std::string> asked;
};

}  // namespace qvn::test
