// Folders of a walk read ahead of it by a pool of threads, each folder's entries kept until the
// walk takes them; depends on platform/file_system.h only.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "cli/tree_walk.h"
#include "platform/file_system.h"

namespace qvn::cli {

// One entry of a folder, kept: what a FolderEntry views.
struct KeptEntry {
  std::filesystem::path::string_type native;
  bool is_folder = false;
  FsStatus type_error;
  static KeptEntry of(const FolderEntry& e) {
    return {std::filesystem::path::string_type(e.native), e.is_folder,
            e.type_error != nullptr ? *e.type_error : FsStatus{}};
  }
  FolderEntry view() const { return {native, is_folder, type_error.ok() ? nullptr : &type_error}; }
};

// A folder to walk and, once read, what its listing gave.
struct WalkFolder {
  enum class State { waiting, reading, read, left };  // left: for the walk itself to read
  std::filesystem::path path;
  std::shared_ptr<FolderPlace> place;  // where the file system reaches it
  FsStatus type_error;  // set where the entry could not be told to be a folder or not
  State state = State::waiting;
  std::vector<KeptEntry> entries;    // all of them, or with `work` only those that may be folders
  std::unique_ptr<FolderWork> work;  // what took the entries, where a thread read the folder
  FsStatus listing;
  std::exception_ptr error;
  // Its sub-folders in walk order, once it has been read.
  std::vector<std::shared_ptr<WalkFolder>> children;
};

// "." or "..", which a listing may give beside the entries.
bool is_dots(NativeName native);

// The sub-folders of `folder` among `entries`, in walk order: siblings in the order of their
// native names.
std::vector<std::shared_ptr<WalkFolder>> sub_folders(FileSystem& fs, const WalkFolder& folder,
                                                     const std::vector<KeptEntry>& entries);

class ReadAhead {
 public:
  // `threads` threads (none: the walk reads every folder itself) list through `fs`, with the
  // visitor's work where it gives one.
  ReadAhead(FileSystem& fs, TreeVisitor& visitor, std::size_t threads);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Folders that the walk will reach.
  void offer(const std::vector<std::shared_ptr<WalkFolder>>& folders);
  // True where the walk should read `folder` itself (no thread has begun it, or one left it);
  // false once a thread has read it.
  bool wait_for(WalkFolder& folder);
  // The walk is done with a folder that a thread read.
  void taken();

 private:
  void push(const std::vector<std::shared_ptr<WalkFolder>>& folders);  // with mutex_ held
  void serve();
  void read(WalkFolder& folder);
  void stop();

  FileSystem& fs_;
  TreeVisitor& visitor_;
  std::mutex mutex_;
  std::condition_variable to_serve_;  // for the threads: folders to read, room to keep them
  std::condition_variable read_;      // for the walk: a folder read
  std::vector<std::shared_ptr<WalkFolder>> to_read_;  // a heap: the first in walk order on top
  std::size_t held_ = 0;                              // being read, or read and not yet taken
  std::size_t most_held_ = 0;
  bool stopping_ = false;
  std::vector<std::jthread> threads_;
};

}  // namespace qvn::cli
