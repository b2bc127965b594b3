// The model's whole answer for folders of names: each folder's run or sequences, the exit
// status, the JSON document and the text that qvn-check should write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/model/model_rules.h"
#include "tests/model/model_run.h"

namespace qvn::model {

struct Options {
  Rule rule = Rule::leading;
  std::string from = "5";  // as typed
  std::string to = "5";
  bool sequences = false;
  bool duplicates = false;
  bool ranges = false;
  bool json = false;
  Expected expected;
  std::optional<std::string> frames;  // --frames, as typed
  bool frame_list = false;            // --frame-list
  bool empty = false;                 // --empty: the lengths of real files are read
  // A sequence pattern given in place of the folder (the listing's one folder, made real).
  std::optional<std::string> pattern;
  FrameForms frame_forms;
  PatternForms pattern_forms;
  bool folders_in_listings = false;  // a listed path with paths under it is a folder
  std::optional<std::string> names;  // the listing's name, with --names
  bool headed = false;               // several folders, -r or --names: each under its path
  bool recursive = false;            // -r: a folder of folders alone is no run
};

struct Folder {
  std::string path;
  std::vector<Name> names;
  bool holds_folders = false;  // of a listing: a listed folder lies under it, as in a walk
};

struct ModelSequence {
  std::string head;
  std::string tail;
  std::size_t padding = 0;
  bool mixed_padding = false;
  RunResult run;
};

// A name that no other shares its pattern with, and its number.
struct ModelSingle {
  std::string name;
  Wide number = 0;  // scaled by 10^decimals
  int decimals = 0;
};

struct FolderResult {
  std::string path;
  // Without --sequences; with it, where the folder holds no sequence at all, the frames
  // expected that it misses.
  RunResult run;
  std::vector<ModelSequence> sequences;  // with it, ordered by head, then tail
  std::vector<ModelSingle> singles;      // with it, the names alone in their pattern, by name
  int status = 3;
};

// nlohmann::json checks its invariant on a move, which the check takes for a throw.
struct Answer {  // NOLINT(bugprone-exception-escape)
  std::vector<FolderResult> folders;
  int status = 3;
  bool refused = false;     // the arguments cannot be checked as given: status 2, no output
  nlohmann::json document;  // with json
  std::string text;         // without json
};

// "1-3,7": each range as FIRST-LAST (FIRST alone for one number), joined by `separator`.
std::string ranges_text(const std::vector<StepRange>& ranges, int decimals, const char* separator);

// The positions the boxes would hold after reading these texts.
Positions positions_of(const Options& options);

Answer answer(const std::vector<Folder>& folders, const Options& options);

// A listing's paths, each "FOLDER/NAME" or "NAME", as folders in the order a walk reaches them.
// A listed name is a folder where a path under it comes before it, or after it with only paths
// that begin with it between.
std::vector<Folder> listed_folders(const std::vector<std::pair<std::string, Name>>& listing);

}  // namespace qvn::model
