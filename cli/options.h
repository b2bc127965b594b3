// The command line of qvn-check: what the user asked for, checked; depends on check/ only.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "check/folder_check.h"
#include "cli/frames.h"
#include "cli/language.h"

namespace qvn::cli {

struct CheckOptions {
  CheckSettings settings;  // rule, positions, expected range, duplicates, sequences
  std::vector<std::string> folders;
  std::optional<std::string> names;  // --names FILE ("-" for standard input)
  bool null_separated = false;       // --null
  bool recursive = false;            // -r
  bool json = false;
  bool ranges = false;
  std::optional<std::string> output;
  bool help = false;
  bool version = false;
  bool rule_given = false;          // --rule given; else --sequences reads by the frame rule
  std::optional<FrameList> frames;  // --frames; settings.expected then holds its ends
  // The bound on missing numbers once a run is narrowed to the listed frames; the walk itself
  // then goes unbounded, since the frames between the ends may be far fewer.
  std::optional<std::uint64_t> frames_bound;
  bool frame_list = false;                        // --frame-list
  bool quiet = false;                             // -q
  bool explain = false;                           // -v, --explain
  std::optional<TextEncoding> encoding;           // --encoding; else as the platform writes text
  bool watch = false;                             // --watch
  std::optional<std::chrono::milliseconds> idle;  // --idle SECONDS
  bool shard = false;  // --shard: the document carries what --merge needs
  bool merge = false;  // --merge: the operands are such documents
};

struct [[nodiscard]] ParsedOptions {
  std::optional<CheckOptions> options;
  std::string error;  // set when options is empty
};

// Arguments as UTF-8 (the wide command line converted on Windows).
ParsedOptions parse_options(const std::vector<std::string>& args);

// Each sequence of a folder on its own, read by the frame rule unless --rule says otherwise.
void check_by_sequences(CheckOptions& o);

// The frames expected, as --frames gives them: the run is walked between their ends.
void expect_frames(CheckOptions& o, const FrameList& frames);

// The rule's name on the command line and in JSON: "leading", "frame", ...
const char* rule_name(Rule rule);

}  // namespace qvn::cli
