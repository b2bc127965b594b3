// One case run through qvn-check and through the model, and the first difference between them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tests/model/engine_run.h"
#include "tests/model/model_report.h"

namespace qvn::model {

// A listing for "--names -" and the options to check it with.
struct Case {
  Options options;
  std::vector<std::pair<std::string, Name>> listing;  // folder ("" for none), name
};

// The command's arguments for these options; `operands` follow them (folders, or none for a
// listing).
std::vector<std::string> arguments(const Options& options,
                                   const std::vector<std::string>& operands);

std::string listing_text(const Case& c);

// Empty when the two texts are the same; else where they part, with the line there in each.
std::string text_difference(const std::string& engine, const std::string& model);

// Empty when the two agree on the status and, field by field, on the document or the text.
std::string difference(const EngineResult& engine, const Answer& model, bool json);

// The case run both ways.
std::string compare(const Case& c, EngineRunner& engine);

// The case with every entry left out whose leaving keeps a difference; the case itself when it
// shows none.
Case shrunk(const Case& c, EngineRunner& engine);

// The case as the command line and listing a reader can repeat.
std::string describe(const Case& c);

}  // namespace qvn::model
