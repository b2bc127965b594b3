// `qvn-check --merge FILE...`: documents written with `--json --shard` over parts of one listing
// (a store's keys listed per prefix on several machines), merged into the findings that one run
// over the whole listing gives. Each document's entries are checked again as one listing, so
// that every finding (gaps, padding, sequences, singles, duplicates) comes out exactly as one run
// makes it. Needs check/ and the command's own pieces.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "check/folder_check.h"
#include "cli/command.h"
#include "cli/options.h"

namespace qvn::cli {

class Merge {
 public:
  // The checks the documents were made with, and this command's forms of output.
  CheckOptions options;
  // Each merged folder, as the whole run would reach them, under its first listed spelling;
  // `holds_folders` where another merged folder stands right under it.
  void each_folder(const std::function<void(const std::string& shown, FolderCheck check,
                                            bool holds_folders)>& visit);

 private:
  friend class MergeReader;
  struct Folder {
    std::string key;
    std::string shown;
    std::unique_ptr<NameCheck> check;
    FsStatus error;  // a folder that one document could not list
  };
  std::unique_ptr<Pacer> pacer_ = std::make_unique<Pacer>();
  std::vector<Folder> folders_;  // in their order for the report
};

// The documents that the options' operands name, read whole and checked against each other; none
// (having told why on `err`) when one cannot be read or was made otherwise.
std::optional<Merge> read_merge(const CheckOptions& o, System& system, Output& err);

}  // namespace qvn::cli
