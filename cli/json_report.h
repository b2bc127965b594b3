// The findings as one JSON document, written as they come; needs cli/report.h and the writer.
#pragma once

#include "cli/json_writer.h"
#include "cli/options.h"
#include "cli/report.h"

namespace qvn::cli {

// The document's form; a change that a reader could trip over gets a new number.
inline constexpr std::int64_t kJsonSchema = 2;

class JsonReport final : public Report {
 public:
  JsonReport(Output& out, const CheckOptions& options);
  void folder(const CheckedFolder& folder) override;
  void finish(ExitStatus status) override;

 private:
  void run_fields(const RunCheck& run);
  void ranges(std::string_view key, const std::vector<NumberRange>& ranges);
  void number(SerialNumber n);
  void shard_entries(const CheckedFolder& folder);

  JsonWriter json_;
  const CheckOptions& options_;
};

}  // namespace qvn::cli
