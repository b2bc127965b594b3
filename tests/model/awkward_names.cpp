/*
 * Draws random listings of file names from one seeded engine. next repeats draw until a text case
 * keeps within kMostLines; draw sets the options, fills one to three folders through add_series
 * and add_filler, has choose_expected place the expected ends, then shuffles the entries.
 * add_series leaves its number range in base_ and top_, so choose_expected has to follow it.
 * Adding, removing or reordering a call to below changes the later cases of a given seed.
 */
#include "tests/model/awkward_names.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace qvn::model {
namespace {

// No piece is longer than two bytes in code page 932; add_series counts on that when it fills a
// head to an exact size.
constexpr Piece kWide[] = {
    {"\xE5\x86\x99", "\x8E\xCA"},  // 写
    {"\xE7\x9C\x9F", "\x90\x5E"},  // 真
    {"\xE8\xA1\xA8", "\x95\x5C"},  // 表, whose second byte is a backslash
    {"\xE3\x82\xA2", "\x83\x41"},  // ア, whose second byte is an A
    {"\xEF\xBD\xB1", "\xB1"},      // ｱ, one byte in code page 932
    {"\xEF\xBC\x90", "\x82\x4F"},  // ０, a full-width digit
    {"\xF0\x9F\x98\x80", "?"},     // an emoji, outside code page 932
};

constexpr const char* kFolders[] = {"",    ".",   "a",   "a/b",   "b",
                                    "a b", "x.y", "a-b", "a/b/c", "\xE5\x86\x99\xE7\x9C\x9F"};

constexpr const char* kHeads[] = {"",      "scan",   "img_", "shot.", "beauty.", "depth.",
                                  "DSC_",  "x y ",   "%d_",  "a.b.",  "page_",   "shot_v002.",
                                  "t05no", "video ", "~",    "("};

constexpr const char* kTails[] = {".exr", ".jpg",    ".tif",     "",  ".exr.gz", "_v2.dat",
                                  ".JPG", ".tar.gz", "a",        " ", ".jpeg",   "x.txt",
                                  ".1",   "%",       " (x).jpg", ")"};

constexpr const char* kFillers[] = {"notes.txt", ".hidden12.txt", "readme", "Thumbs.db", "x",
                                    "abc",       "a.b",           "-",      "(1).txt",   ".12"};

// Digit runs at and beyond the edges of 64-bit integers, multiples of 2^64, long padding.
constexpr const char* kLongRuns[] = {"18446744073709551616",
                                     "36893488147419103232",
                                     "184467440737095516160",
                                     "9223372036854775807",
                                     "9223372036854775808",
                                     "9223372036854775806",
                                     "99999999999999999999",
                                     "000000000000000000000012",
                                     "18446744073709551615",
                                     "9007199254740993",
                                     "4294967296",
                                     "00000000000000000000",
                                     "1000000000000000000",
                                     "9999999999999999999",
                                     "0009223372036854775807",
                                     "340282366920938463463374607431768211456"};

// Starts a little below a power of two or ten, or below the top of int64_t. From 16777214, two
// steps of 1 reach 2^24.
constexpr std::int64_t kBases[] = {
    16777214, 2147483646,          4294967294,          9007199254740990,
    999998,   9223372036854775800, 4611686018427387903, 18014398509481982,
    99999};

constexpr const char* kFractions[] = {".5", ".25", ".4", ".001", ".0001", ".75", ".1", ".005"};

// Texts the number-reading rule reads in its other ways.
constexpr const char* kOddNumbers[] = {"1e1",  "&H1F", "&O17", "+.5", "2D2", " 7", "12abc", "-.5",
                                       "1E-1", "+3",   "-0",   "0.0", "5%",  "1e", "&h10",  "7!"};

// Position texts that read as `aim` (or near it), as a user might type them.
std::string position_text(int aim, std::uint64_t way) {
  // For aim 3 the forms are "3", " 3", "3.4", "2.5", "3x", "2", "4", "0", "" and "-1". Way 0 is
  // the plain number; a way past the last form wraps round.
  const std::string n = std::to_string(aim);
  const std::string forms[] = {n,
                               " " + n,
                               n + ".4",
                               std::to_string(aim - 1) + ".5",
                               n + "x",
                               std::to_string(aim - 1),
                               std::to_string(aim + 1),
                               "0",
                               "",
                               "-1"};
  return forms[way % std::size(forms)];
}

// The width counts digits without the sign: -5 at width 3 gives "-005". A width of 0, or one the
// digits already fill, adds no zeros.
std::string number_text(std::int64_t value, std::size_t width) {
  const bool negative = value < 0;
  std::string digits = std::to_string(value);
  // The sign is cut from the text instead of negating the value, since -INT64_MIN does not fit in
  // 64 bits.
  if (negative) digits.erase(0, 1);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return (negative ? "-" : "") + digits;
}

std::string fraction_text(std::int64_t whole, const char* fraction) {
  return std::to_string(whole) + fraction;
}

// x + by, held within 64 bits.
std::int64_t nudged(std::int64_t x, std::int64_t by) {
  std::int64_t out = 0;
  // On overflow the sign of by tells which end was passed: 9223372036854775800 + 8 is one too many
  // and gives INT64_MAX.
  if (!__builtin_add_overflow(x, by, &out)) return out;
  return by > 0 ? INT64_MAX : INT64_MIN;
}

// More lines than this make a case slow to write and to compare, and find nothing more.
constexpr Wide kMostLines = 3000;

// The missing numbers the text output would list one a line, as the model counts them.
Wide listed_lines(const Case& c) {
  Options o = c.options;
  o.json = true;
  Wide lines = 0;
  const auto add = [&lines](const RunResult& r) {
    // A run with more missing numbers than kLineBound adds nothing, so a huge gap alone does not
    // make next draw again.
    if (r.missing_count <= kLineBound) lines += r.missing_count;
  };
  for (const FolderResult& f : answer(listed_folders(c.listing), o).folders) {
    add(f.run);
    for (const ModelSequence& s : f.sequences) add(s.run);
  }
  return lines;
}

}  // namespace

// cp932_starts holds, for each code page 932 byte, where its piece begins in UTF-8, and last the
// length of the UTF-8 text. That last entry is dropped before new starts go in and put back after
// them: 写 and then "a" give {0, 0, 3, 4}.
NameBuilder& NameBuilder::add(const Piece& piece) {
  const std::size_t start = name_.utf8.size();
  name_.utf8 += piece.utf8;
  name_.cp932_starts.pop_back();
  for (const char* c = piece.cp932; *c != '\0'; ++c) {
    name_.cp932.push_back(*c);
    name_.cp932_starts.push_back(start);
  }
  name_.cp932_starts.push_back(name_.utf8.size());
  return *this;
}

NameBuilder& NameBuilder::ascii(const std::string& text) {
  for (const char c : text) {
    // One character a piece, so that each byte gets its own start; the whole text as one piece
    // would give all its bytes the same start. Using one byte for both encodings holds only for
    // ASCII.
    const char one[2] = {c, '\0'};
    add(Piece{one, one});
  }
  return *this;
}

std::uint64_t CaseGenerator::below(std::uint64_t n) {
  // Not std::uniform_int_distribution: its draws differ between standard libraries.
  return rng_() % n;
}

void CaseGenerator::add_series(Case& c, const std::string& folder, Rule rule, int head_bytes,
                               int tail_bytes) {
  // A series gets at most one special trait from kind: 5 a far gap, 6 a start from kBases, 7 a
  // long digit run, 8 an odd number, 9 to 11 fractions. The last two need the position rule;
  // otherwise those kinds add nothing.
  const std::uint64_t kind = below(12);
  const bool position = rule == Rule::position;
  auto base = static_cast<std::int64_t>(below(30));
  if (kind == 6) base = pick(kBases);
  if (position && one_in(3)) base -= 12;
  const char* fraction = position && kind >= 9 ? pick(kFractions) : nullptr;
  std::vector<std::string> texts;
  std::int64_t v = base;
  std::size_t width = one_in(3) ? 0 : 2 + below(5);
  for (std::uint64_t i = 0, n = 1 + below(8); i < n; ++i) {
    const std::size_t w = one_in(20) ? below(6) : width;
    texts.push_back(fraction && !one_in(4) ? fraction_text(v, fraction) : number_text(v, w));
    if (one_in(12)) texts.push_back(number_text(v, w + 1));  // the same number, padded otherwise
    // Leaves room for the step below, which is at most 4, so v cannot overflow. A start of
    // 9223372036854775800 stops after its first number.
    if (v > INT64_MAX - 30) break;
    v += one_in(3) ? 1 + static_cast<std::int64_t>(below(4)) : 1;
  }
  if (kind == 7) texts.emplace_back(pick(kLongRuns));
  if (kind == 8 && position) texts.emplace_back(pick(kOddNumbers));
  // The farthest gap is 5'000'000'000, so this bound keeps the sum within 64 bits.
  if (kind == 5 && v < INT64_MAX - 6'000'000'000) {
    const bool lines = c.options.json || c.options.ranges;
    // Where each missing number takes a line, a gap that can be listed stays short.
    const std::int64_t far[] = {1000, 2'000'000, 5'000'000'000, lines ? 999'999 : 1000};
    texts.push_back(number_text(v + pick(far), width));
  }
  // top_ is one step past the loop's last number, or that number itself when the loop broke off
  // near INT64_MAX. Texts added after the loop do not count.
  base_ = base;
  top_ = v;
  const std::string head = pick(kHeads);
  const std::string tail = pick(kTails);
  for (const std::string& text : texts) {
    NameBuilder b;
    if (position) {
      // Exactly head_bytes before the number and tail_bytes after it, in code page 932.
      while (static_cast<int>(b.cp932_size()) < head_bytes) {
        // A wide piece goes in only while two bytes are left, so the head cannot overshoot; a last
        // single byte is filled with a letter.
        if (one_in(3) && static_cast<int>(b.cp932_size()) + 2 <= head_bytes) {
          b.add(pick(kWide));
        } else {
          b.ascii(std::string(1, static_cast<char>('a' + below(3))));
        }
      }
      b.ascii(text);
      // Each end is four bytes long: of ".exr", tail_bytes 2 keeps ".e" and tail_bytes 5 gives
      // ".exr~".
      const std::string ends[] = {".exr", "_bak", " (1)", ".jpg", "x.gz"};
      const std::string end =
          pick(ends).substr(0, static_cast<std::size_t>(std::min(tail_bytes, 4)));
      b.ascii(end + std::string(static_cast<std::size_t>(std::max(tail_bytes - 4, 0)), '~'));
    } else {
      if (one_in(5)) b.add(pick(kWide));
      b.ascii(head).ascii(text);
      if (one_in(6)) b.add(pick(kWide));
      const bool copy = one_in(7);
      // The copy mark goes before the tail's first dot, or last without one: ".tar.gz" becomes "
      // (2).tar.gz" and "a" becomes "a (2)".
      const std::size_t dot = tail.find('.');
      const std::string mark = copy ? " (" + std::to_string(1 + below(3)) + ")" : "";
      b.ascii(dot == std::string::npos ? tail + mark
                                       : tail.substr(0, dot) + mark + tail.substr(dot));
    }
    c.listing.emplace_back(folder, b.name());
  }
}

void CaseGenerator::add_filler(Case& c, const std::string& folder) {
  NameBuilder b;
  if (one_in(3)) b.add(pick(kWide));
  b.ascii(pick(kFillers));
  c.listing.emplace_back(folder, b.name());
}

void CaseGenerator::choose_expected(Case& c) {
  const std::uint64_t mode = below(4);
  const std::int64_t near[] = {
      nudged(base_, -3), base_,           nudged(base_, 1), top_, nudged(top_, 2),
      nudged(top_, -1),  nudged(base_, 8)};
  std::int64_t first = pick(near);
  std::int64_t last = pick(near);
  if (first > last) std::swap(first, last);
  // The two bits of mode choose: 0 sets neither end, 1 the first, 2 the last, 3 both. After the
  // swap, first is not above last.
  if (mode & 1) c.options.expected.first = first;
  if (mode & 2) c.options.expected.last = last;
}

Case CaseGenerator::next(const Shape& shape) {
  for (;;) {
    Case c = draw(shape);
    if (shape.output != Output::text || listed_lines(c) <= kMostLines) return c;
  }
}

Case CaseGenerator::draw(const Shape& shape) {
  Case c;
  Options& o = c.options;
  o.rule = shape.rule;
  o.sequences = shape.sequences;
  o.ranges = shape.output == Output::ranges;
  o.json = shape.output == Output::json;
  o.duplicates = one_in(2);
  const int head_bytes = static_cast<int>(below(5));
  const int tail_bytes = static_cast<int>(below(6));
  if (shape.rule == Rule::position) {
    // With head_bytes 2 and tail_bytes 3 the plain texts are "3" and "4": the number's first byte
    // counted from the start and its last counted from the end.
    o.from = position_text(head_bytes + 1, one_in(2) ? 0 : below(10));
    o.to = position_text(tail_bytes + 1, one_in(2) ? 0 : below(10));
  }
  for (std::uint64_t f = 0, folders = 1 + below(3); f < folders; ++f) {
    const std::string folder = pick(kFolders);
    for (std::uint64_t s = 0, series = 1 + below(3); s < series; ++s) {
      add_series(c, folder, shape.rule, head_bytes, tail_bytes);
    }
    if (one_in(3)) add_filler(c, folder);
  }
  choose_expected(c);
  // Listing order is arbitrary: a folder's entries come as the file system keeps them.
  for (std::size_t i = c.listing.size(); i > 1; --i)
    std::swap(c.listing[i - 1], c.listing[below(i)]);
  return c;
}

}  // namespace qvn::model
