#include "cli/name_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "cli/messages.h"

namespace qvn::cli {
namespace {

constexpr std::size_t kReadBytes = std::size_t{256} * 1024;

bool is_separator(char c, std::string_view separators) {
  return separators.find(c) != std::string_view::npos;
}

// `text` without the separators it ends with, though a root stays a root.
std::string_view without_final_separators(std::string_view text, std::string_view separators) {
  std::size_t n = text.size();
  while (n > 1 && is_separator(text[n - 1], separators)) --n;
  return text.substr(0, n);
}

// Calls `visit` with each part of `path` between separators, empty ones included.
template <class Visit>
void for_each_part(std::string_view path, std::string_view separators, Visit&& visit) {
  std::size_t begin = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (!is_separator(path[i], separators)) continue;
    visit(path.substr(begin, i - begin), i);
    begin = i + 1;
  }
  visit(path.substr(begin), path.size());
}

// Whether normal_folder() would give `folder` back as it is; most listings' folders are so.
bool is_normal(std::string_view folder, std::string_view separators) {
  bool normal = true;
  for_each_part(folder, separators, [&](std::string_view part, std::size_t end) {
    // An empty part is a repeated separator, or the root's, which alone is one at the start.
    if ((part.empty() && end != 0) || part == "." || part == "..") normal = false;
    if (end < folder.size() && folder[end] != separators[0]) normal = false;
  });
  return normal;
}

class Lines {
 public:
  Lines(NameListFormat format, const std::function<void(const ListedPath&)>& visit)
      : format_(format), visit_(visit) {}

  // Takes one line or record without its end byte; `may_hold_nul` when a NUL byte was seen
  // no earlier than its end, so that most lines need no search of their own.
  bool take(std::string_view line, bool may_hold_nul = true) {
    ++number_;
    if (format_.end == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (format_.end == '\n' && may_hold_nul && line.find('\0') != std::string_view::npos) {
      return refuse(
          std::string(tr("a NUL byte in the line (give --null for NUL-separated names)")));
    }
    if (line.size() > kLongestListedPath) {
      return refuse(trf("longer than %1 bytes", {std::to_string(kLongestListedPath)}));
    }
    const std::string_view path = without_final_separators(line, format_.separators);
    const bool root_only = path.size() == 1 && is_separator(path[0], format_.separators);
    if (path.empty() || root_only) return true;
    ListedPath listed = split_listed_path(path, format_.separators);
    listed.is_folder = path.size() < line.size();
    // Most listings name one folder's entries together: its spelling is folded once.
    if (listed.folder != last_folder_) {
      last_folder_ = listed.folder;
      last_folded_ = normal_folder(listed.folder, format_.separators, scratch_);
    }
    listed.folded = last_folded_;
    visit_(listed);
    return true;
  }

  // The bytes after the last end byte: the last line or record, or one too long. With no NUL
  // byte anywhere before them, newlines in them are a listing of lines given with --null, which
  // would otherwise be taken as a single name.
  bool take_unended(std::string_view rest) {
    if (format_.end == '\0' && number_ == 0 && rest.find('\n') != std::string_view::npos) {
      ++number_;
      return refuse(
          std::string(tr("newlines but no NUL byte (leave out --null for a listing of lines)")));
    }
    return take(rest);
  }

  const NameListStatus& status() const { return status_; }

 private:
  bool refuse(const std::string& why) {
    status_ = NameListStatus{false, number_, why};
    return false;
  }

  NameListFormat format_;
  const std::function<void(const ListedPath&)>& visit_;
  std::size_t number_ = 0;
  NameListStatus status_;
  std::string scratch_;
  std::string last_folder_;
  std::string last_folded_;
};

}  // namespace

ListedPath split_listed_path(std::string_view path, std::string_view separators) {
  const std::string_view whole = path;
  path = without_final_separators(path, separators);
  const bool is_folder = path.size() < whole.size();
  const std::size_t last =
      separators.size() == 1 ? path.rfind(separators[0]) : path.find_last_of(separators);
  if (last == std::string_view::npos) return {{}, path, {}, is_folder};
  return {without_final_separators(path.substr(0, last + 1), separators),
          path.substr(last + 1),
          {},
          is_folder};
}

std::string_view normal_folder(std::string_view folder, std::string_view separators,
                               std::string& scratch) {
  if (is_normal(folder, separators)) return folder;
  const char separator = separators[0];
  const std::size_t root = !folder.empty() && is_separator(folder[0], separators) ? 1 : 0;
  scratch.assign(root, separator);
  for_each_part(folder, separators, [&](std::string_view part, std::size_t /*end*/) {
    if (part.empty() || part == ".") return;
    const std::size_t last_separator = scratch.rfind(separator);
    const std::size_t last = last_separator == std::string::npos ? 0 : last_separator + 1;
    const bool has_part = scratch.size() > root;
    if (part == ".." && has_part && std::string_view(scratch).substr(last) != "..") {
      scratch.resize(last > root ? last - 1 : root);
      return;
    }
    if (part == ".." && root == 1) return;
    if (has_part) scratch.push_back(separator);
    scratch.append(part);
  });
  return scratch;
}

NameListStatus read_name_list(Source& source, NameListFormat format,
                              const std::function<void(const ListedPath& path)>& visit) {
  Lines lines(format, visit);
  std::vector<char> buffer(kReadBytes + kLongestListedPath + 2);
  std::size_t held = 0;  // bytes of an unfinished line at the buffer's start
  for (;;) {
    const SourceRead r = source.read(std::span<char>(buffer).subspan(held, kReadBytes));
    if (!r.ok) return NameListStatus{false, 0, r.reason};
    const std::size_t filled = held + r.bytes;
    std::size_t start = 0;
    const char* const nul = format.end == '\n'
                                ? static_cast<const char*>(std::memchr(buffer.data(), '\0', filled))
                                : nullptr;
    while (const void* found = std::memchr(buffer.data() + start, format.end, filled - start)) {
      const auto* const line_end = static_cast<const char*>(found);
      const auto end = static_cast<std::size_t>(line_end - buffer.data());
      const std::string_view line(buffer.data() + start, end - start);
      if (!lines.take(line, nul != nullptr && nul < line_end)) return lines.status();
      start = end + 1;
    }
    held = filled - start;
    if (r.bytes == 0) {
      if (held > 0) lines.take_unended(std::string_view(buffer.data() + start, held));
      return lines.status();
    }
    // More than one buffer without an end can only be a line too long.
    if (held > kLongestListedPath + 1) {
      lines.take_unended(std::string_view(buffer.data() + start, held));
      return lines.status();
    }
    std::memmove(buffer.data(), buffer.data() + start, held);
  }
}

bool walk_order(std::string_view a, std::string_view b, std::string_view separators) {
  const auto key = [&](char c) {
    return separators.find(c) != std::string_view::npos ? 0 : static_cast<unsigned char>(c) + 1;
  };
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [&](char x, char y) { return key(x) < key(y); });
}

std::optional<std::string> parent_of(std::string_view folder, std::string_view separators) {
  const std::size_t last = folder.find_last_of(separators);
  if (last == std::string_view::npos) {
    if (folder.empty() || folder == "..") return std::nullopt;
    return std::string();
  }
  if (last + 1 == folder.size()) return std::nullopt;
  return std::string(folder.substr(0, last == 0 ? 1 : last));
}

}  // namespace qvn::cli
