// "--output -": the file written is standard output; everything else goes to the real file
// system. Depends on the file-system seam and the sinks only.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/output.h"
#include "platform/file_system.h"

namespace qvn::cli {

// The path that names standard output after --output.
inline constexpr std::string_view kStandardOutputName = "-";

// Stands in for a file system so that code which saves a file writes to a sink instead. Reading,
// listing and path calls are forwarded unchanged to the wrapped file system, while open_writer
// ignores its target and returns a SinkWriter, through which bytes reach the sink as they are
// written. Both the wrapped file system and the sink are held by reference and must outlive this
// object.
class StandardOutputFile final : public FileSystem {
 public:
  StandardOutputFile(FileSystem& fs, Sink& out) : fs_(fs), out_(out) {}

  FsStatus current_directory(std::filesystem::path& out) override {
    return fs_.current_directory(out);
  }
  FsStatus change_directory(const std::filesystem::path& folder) override {
    return fs_.change_directory(folder);
  }
  FsStatus full_path(const std::filesystem::path& path, std::filesystem::path& out) override {
    return fs_.full_path(path, out);
  }
  FsStatus list_entries(const std::filesystem::path& folder,
                        const std::function<void(const FolderEntry& entry)>& visit) override {
    return fs_.list_entries(folder, visit);
  }
  FsStatus list_names(const std::filesystem::path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override {
    return fs_.list_names(folder, visit);
  }
  // Places are made by the wrapped file system and come back to it through sub_place and
  // list_place, so they pass through untouched; a walk over this class uses the same place objects
  // as one over the real file system.
  std::shared_ptr<FolderPlace> root_place(const std::filesystem::path& folder) override {
    return fs_.root_place(folder);
  }
  std::shared_ptr<FolderPlace> sub_place(const std::shared_ptr<FolderPlace>& parent,
                                         NativeName name) override {
    return fs_.sub_place(parent, name);
  }
  FsStatus list_place(FolderPlace& place, const std::filesystem::path& folder,
                      const std::function<void(const FolderEntry& entry)>& visit) override {
    return fs_.list_place(place, folder, visit);
  }
  std::size_t concurrent_listings() const override { return fs_.concurrent_listings(); }
  std::string_view name_utf8(NativeName native, std::string& scratch) override {
    return fs_.name_utf8(native, scratch);
  }
  void name_cp932(std::string_view utf8, std::string& cp932,
                  std::vector<std::size_t>& starts) override {
    fs_.name_cp932(utf8, cp932, starts);
  }
  FsStatus read_file(const std::filesystem::path& file, std::size_t max_bytes,
                     std::string& bytes) override {
    return fs_.read_file(file, max_bytes, bytes);
  }
  // Whatever the target, the bytes go to standard output as they come, like a device's.
  FsStatus open_writer(const std::filesystem::path& /*target*/,
                       std::unique_ptr<FileWriter>& out) override {
    // The writer refers to the sink itself, not to this object, so it stays usable for as long as
    // the sink lives. Writers opened one after another append to the same stream.
    out = std::make_unique<SinkWriter>(out_);
    return {};
  }
  std::string display_text(const std::filesystem::path& path) override {
    return fs_.display_text(path);
  }
  std::string cp932_text(const std::filesystem::path& path) override {
    return fs_.cp932_text(path);
  }
  std::filesystem::path from_cp932(std::string_view text) override { return fs_.from_cp932(text); }

 private:
  class SinkWriter final : public FileWriter {
   public:
    explicit SinkWriter(Sink& sink) : sink_(sink) {}
    FsStatus write(std::string_view bytes) override {
      if (sink_.write(bytes)) return {};
      // A refused write carries the sink's own failure text as its reason, under the general code.
      return FsStatus{FsCode::other, sink_.failure()};
    }
    // Nothing is held back for commit to publish: bytes already written stay written, even if a
    // later write fails.
    FsStatus commit() override { return {}; }

   private:
    Sink& sink_;
  };

  FileSystem& fs_;
  Sink& out_;
};

}  // namespace qvn::cli
