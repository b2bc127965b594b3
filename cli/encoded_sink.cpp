/*
 * Passes UTF-8 through or converts it to code page 932, holding back a character split between
 * writes.
 */
#include "cli/encoded_sink.h"

#include "text/utf8.h"

namespace qvn::cli {

bool EncodedSink::write(std::string_view bytes) {
  if (encoding_ == TextEncoding::utf8 || sink_.takes_characters()) return sink_.write(bytes);
  pending_.append(bytes);
  const std::size_t keep = incomplete_tail(pending_);
  fs_.name_cp932(std::string_view(pending_).substr(0, pending_.size() - keep), converted_, starts_);
  // The conversion reads a view of `pending_`, so the erase must follow it.
  pending_.erase(0, pending_.size() - keep);
  return sink_.write(converted_);
}

}  // namespace qvn::cli
