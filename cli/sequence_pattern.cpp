#include "cli/sequence_pattern.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "cli/messages.h"

namespace qvn::cli {
namespace {

// A run of more digits than this never holds a number exactly.
constexpr std::size_t kMostDigits = 18;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// One frame number's mark read at the front of `text`: how many bytes it takes and the width it
// asks for, or why it is none.
struct Mark {
  std::size_t size = 0;
  std::size_t width = 0;
  bool ranged = false;  // fileseq's range form may stand before it (1-100#)
  std::string error;
};

Mark refused(std::string why) {
  return Mark{0, 0, false, std::move(why)};
}

Mark too_wide(const std::string& shown) {
  return refused(trf("%1 is wider than the %2 digits a number is held exactly in",
                     {shown, std::to_string(kMostDigits)}));
}

// "%d" or "%0Nd"; "%%" is taken by the caller as a "%".
Mark printf_mark(std::string_view text) {
  std::size_t i = 1;
  while (i < text.size() && is_digit(text[i])) ++i;
  const std::string_view digits = text.substr(1, i - 1);
  if (i == text.size() || text[i] != 'd') {
    return refused(std::string(tr(R"("%" begins no frame number (%d or %04d; %% for a "%"))")));
  }
  const std::string shown(text.substr(0, i + 1));
  if (digits.empty()) return Mark{2, 1, false, {}};
  if (digits.front() != '0') {
    return refused(trf("%1 pads with blanks, which frame names do not hold; write %2",
                       {shown, "%0" + std::string(digits) + "d"}));
  }
  std::size_t width = 0;
  std::from_chars(digits.data(), digits.data() + digits.size(), width);
  if (width == 0) return refused(trf("%1 gives no width; write %2", {shown, "%d"}));
  if (width > kMostDigits) return too_wide(shown);
  return Mark{i + 1, width, false, {}};
}

// A run of "#" (four digits each to fileseq, one each to Nuke) or of "@" (one digit each).
Mark padding_mark(std::string_view text) {
  const std::size_t size = std::min(text.find_first_not_of("#@"), text.size());
  const std::string_view run = text.substr(0, size);
  const std::size_t hashes = static_cast<std::size_t>(std::count(run.begin(), run.end(), '#'));
  const std::string shown(run);
  if (hashes > 0 && hashes < size) {
    return refused(trf(R"(%1 mixes "#" and "@"; write @ for each digit)", {shown}));
  }
  if (hashes == 0) return size > kMostDigits ? too_wide(shown) : Mark{size, size, true, {}};
  // One "#" is four digits to fileseq, "####" four to Nuke; any other run means 4 digits a "#"
  // to one and 1 to the other, so it is refused rather than guessed.
  if (size == 1 || size == 4) return Mark{size, 4, true, {}};
  return refused(trf(
      "%1 is %2 digits to Nuke and %3 to fileseq; write @ for each digit, or %4",
      {shown, std::to_string(size), std::to_string(4 * size), "%0" + std::to_string(size) + "d"}));
}

struct MarkReader {
  char first;
  Mark (*read)(std::string_view text);
};

constexpr std::array<MarkReader, 3> kMarks{{
    {'%', printf_mark},
    {'#', padding_mark},
    {'@', padding_mark},
}};

const MarkReader* mark_reader(char c) {
  const auto* const it =
      std::find_if(kMarks.begin(), kMarks.end(), [&](const MarkReader& m) { return m.first == c; });
  return it == kMarks.end() ? nullptr : &*it;
}

// The frames that fileseq's range form writes at the end of `head` (shot.1-100x2 before "#"),
// which it then leaves; an error where they do not read as frames.
std::string take_range(std::string& head, std::optional<FrameList>& frames) {
  const std::size_t run = head.find_last_not_of("0123456789,-x");
  std::size_t begin = run == std::string::npos ? 0 : run + 1;
  while (begin < head.size() && !is_digit(head[begin])) ++begin;
  if (begin == head.size()) return {};
  std::string error;
  frames = parse_frames(std::string_view(head).substr(begin), error);
  if (!frames) return trf("the frames before the number: %1", {error});
  head.resize(begin);
  return {};
}

}  // namespace

PatternParse parse_sequence_pattern(std::string_view name) {
  PatternParse out;
  SequencePattern pattern;
  std::string text;  // the head until the mark is found, then the tail
  bool found = false;
  for (std::size_t i = 0; i < name.size();) {
    if (name.substr(i, 2) == "%%") {
      text.push_back('%');
      i += 2;
      continue;
    }
    const MarkReader* reader = mark_reader(name[i]);
    if (reader == nullptr) {
      text.push_back(name[i++]);
      continue;
    }
    const Mark mark = reader->read(name.substr(i));
    if (!mark.error.empty()) return PatternParse{std::nullopt, mark.error};
    if (found) {
      return PatternParse{std::nullopt, std::string(tr("more than one frame number in one name"))};
    }
    found = true;
    pattern.head = std::move(text);
    text.clear();
    pattern.width = mark.width;
    if (mark.ranged) {
      if (std::string error = take_range(pattern.head, pattern.frames); !error.empty()) {
        return PatternParse{std::nullopt, error};
      }
    }
    i += mark.size;
  }
  if (!found) return out;
  pattern.tail = std::move(text);
  out.pattern = std::move(pattern);
  return out;
}

std::optional<Extracted> fit_pattern(const SequencePattern& pattern, std::string_view name) {
  const std::size_t ends = pattern.head.size() + pattern.tail.size();
  if (name.empty() || name.front() == '.' || name.size() <= ends) return std::nullopt;
  if (!name.starts_with(pattern.head) || !name.ends_with(pattern.tail)) return std::nullopt;
  const std::string_view digits = name.substr(pattern.head.size(), name.size() - ends);
  // Wider than the width only where the number needs it: %04d writes 10000, never 00001.
  if (digits.size() < pattern.width || (digits.size() > pattern.width && digits.front() == '0')) {
    return std::nullopt;
  }
  // The first run of digits is all of them only where nothing else stands there.
  std::optional<Extracted> e = extract_serial(digits, Rule::leading, {});
  if (!e || e->begin != 0 || e->end != digits.size()) return std::nullopt;
  e->begin += pattern.head.size();
  e->end += pattern.head.size();
  return e;
}

}  // namespace qvn::cli
