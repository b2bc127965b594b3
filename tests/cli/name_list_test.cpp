// Listings of paths split into folders and names, whatever pieces the bytes arrive in.
#include "cli/name_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace qvn::cli {
namespace {

// Hands out the text in pieces of at most `piece` bytes, then fails if asked to.
class TextSource final : public Source {
 public:
  TextSource(std::string text, std::size_t piece, bool fail_at_end = false)
      : text_(std::move(text)), piece_(piece), fail_at_end_(fail_at_end) {}
  // The smallest of piece size, buffer and remaining text sets each count, so the read after the
  // last byte gives 0. That empty read reports ok as the end of the text, or the error when
  // fail_at_end_ is set; either way the reader has been given every byte first.
  SourceRead read(std::span<char> into) override {
    const std::size_t n = std::min({piece_, into.size(), text_.size() - at_});
    if (n == 0 && fail_at_end_) return SourceRead{0, false, "Input/output error"};
    std::memcpy(into.data(), text_.data() + at_, n);
    at_ += n;
    return SourceRead{n, true, {}};
  }

 private:
  std::string text_;
  std::size_t piece_;
  std::size_t at_ = 0;
  bool fail_at_end_;
};

struct Listed {
  std::vector<std::string> paths;  // "folder|name"
  NameListStatus status;
};

// The callback copies folder and name into a new string, because the source ends with this call.
// With the default of 7 bytes, a longer path arrives in more than one read.
Listed listed(const std::string& text, NameListFormat format = {}, std::size_t piece = 7) {
  TextSource source(text, piece);
  Listed out;
  out.status = read_name_list(source, format, [&](const ListedPath& p) {
    out.paths.push_back(std::string(p.folder) + "|" + std::string(p.name));
  });
  return out;
}

TEST(NameList, EachPathIsAFolderAndAName) {
  struct Case {
    std::string text;
    std::vector<std::string> want;
  };
  // A closing separator is dropped before the split at the last one, so "dir/sub5/" gives dir and
  // sub5. "/4.tif" keeps "/" as its folder, while "/" alone has no name and hands over nothing:
  // those three lines give two paths.
  const Case cases[] = {
      {"shots/a/f1.exr\nshots/a/f2.exr\n", {"shots/a|f1.exr", "shots/a|f2.exr"}},
      {"bare1.jpg\n\n\nbare2.jpg", {"|bare1.jpg", "|bare2.jpg"}},  // empty lines, no final end
      {"./x/1.png\n.\n", {"./x|1.png", "|."}},                     // find . prints "." too
      {"dir/\ndir/sub5/\n", {"|dir", "dir|sub5"}},                 // tar tf and rclone lsf -R
      {"/abs/3.tif\n/4.tif\n/\n", {"/abs|3.tif", "/|4.tif"}},
      {"a//b//7.exr\n", {"a//b|7.exr"}},
      {"win\\1.jpg\r\nwin\\2.jpg\r\n", {"|win\\1.jpg", "|win\\2.jpg"}},  // CR LF; "\" is a byte
      {"sp ace/na\tme 8.jpg\n", {"sp ace|na\tme 8.jpg"}},
      {"\xE5\x86\x99/\xFF"
       "9.jpg\n",
       {"\xE5\x86\x99|\xFF"
        "9.jpg"}},  // bytes as they are
  };
  for (const Case& c : cases) {
    // Single bytes put a break between CR and LF and inside the three-byte character; 1 << 20 is
    // more than any of the texts holds, so there the piece size cuts nothing.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
      const Listed got = listed(c.text, {}, piece);
      EXPECT_TRUE(got.status.ok) << c.text << got.status.reason;
      EXPECT_EQ(got.paths, c.want) << c.text << " in pieces of " << piece;
    }
  }
}

TEST(NameList, EachFolderHasOneSpelling) {
  struct Case {
    std::string folder;
    std::string_view separators;
    std::string want;
  };
  // ".." takes away the component before it, stays where there is none, and vanishes at the root:
  // in "a/../../x" the first cancels a and the second remains, giving "../x". The first of the
  // separators is the one written, so c:/x\.\y becomes c:\x\y when the backslash leads.
  const Case cases[] = {
      {"x", "/", "x"},
      {"a/b", "/", "a/b"},
      {".", "/", ""},
      {"./a", "/", "a"},
      {"a/.", "/", "a"},
      {"a/./b", "/", "a/b"},
      {"a//b", "/", "a/b"},
      {"./a//./b/.", "/", "a/b"},
      {"a/../b", "/", "b"},  // as text: a listing may name nothing that exists here
      {"a/..", "/", ""},
      {"a/b/../..", "/", ""},
      {"..", "/", ".."},
      {"../x", "/", "../x"},
      {"./../..", "/", "../.."},
      {"a/../../x", "/", "../x"},
      {"/", "/", "/"},
      {"//x", "/", "/x"},
      {"/..", "/", "/"},
      {"/../a/./b", "/", "/a/b"},
      {"/a/..", "/", "/"},
      {"", "/", ""},
      {"a\\.\\b", "/", "a\\.\\b"},  // a backslash is a byte of the name here
      {"c:\\x", "\\/", "c:\\x"},
      {"c:/x\\.\\y", "\\/", "c:\\x\\y"},
      {"a\\b/../c", "\\/", "a\\c"},
  };
  for (const Case& c : cases) {
    std::string scratch;
    EXPECT_EQ(normal_folder(c.folder, c.separators, scratch), c.want) << c.folder;
  }
  // The folder keeps the listing's spelling and folded is its one form: ./x, x/. and x all fold to
  // x, and "." folds to the empty folder of a bare name.
  std::vector<std::string> same;
  TextSource source("./x/1.png\nx/./2.png\nx//3.png\n4.png\n./5.png\n", 5);
  ASSERT_TRUE(read_name_list(source, {}, [&](const ListedPath& p) {
                same.push_back(std::string(p.folder) + ">" + std::string(p.folded));
              }).ok);
  EXPECT_EQ(same, (std::vector<std::string>{"./x>x", "x/.>x", "x>x", ">", ".>"}));
}

TEST(NameList, NulSeparatedNamesMayHoldNewlines) {
  // The length is given because a plain literal would end at its first NUL. The last two NULs
  // close a/2 and then an empty name, which hands over nothing.
  const Listed got = listed(std::string("a/line\nbreak1\0a/2\0\0", 19), {'\0', "/"});
  EXPECT_TRUE(got.status.ok);
  EXPECT_EQ(got.paths, (std::vector<std::string>{"a|line\nbreak1", "a|2"}));
  // An unended last name may hold a newline where NUL bytes ended the names before it.
  const Listed last = listed(std::string("a/1\0a/new\nline2", 15), {'\0', "/"});
  EXPECT_TRUE(last.status.ok) << last.status.reason;
  EXPECT_EQ(last.paths, (std::vector<std::string>{"a|1", "a|new\nline2"}));
  const Listed one = listed("a/1", {'\0', "/"});
  EXPECT_TRUE(one.status.ok);
  EXPECT_EQ(one.paths, std::vector<std::string>{"a|1"});
  const Listed windows = listed("c:\\x\\3.jpg\n", {'\n', "\\/"});
  EXPECT_EQ(windows.paths, std::vector<std::string>{"c:\\x|3.jpg"});
}

TEST(NameList, BadLinesAreRefusedWithTheirNumber) {
  const std::string kLinesWithNull =
      "newlines but no NUL byte (leave out --null for a listing of lines)";
  struct Case {
    std::string text;
    NameListFormat format;
    std::size_t line;
    std::string reason;
    std::size_t taken;  // paths handed over before the refusal
  };
  const std::string longest(kLongestListedPath, 'n');
  const Case cases[] = {
      {std::string("ok1\nok2\nbad\0"
                   "3\nok4\n",
                   18),
       {},
       3,
       "a NUL byte in the line (give --null for NUL-separated names)",
       2},
      {"ok\n" + longest + "x\nok\n", {}, 2, "longer than 65536 bytes", 1},
      {"ok\n" + longest + "xyz", {}, 2, "longer than 65536 bytes", 1},
      {std::string("a\0", 2) + longest + "x", {'\0', "/"}, 2, "longer than 65536 bytes", 1},
      {"a/1\na/3\n", {'\0', "/"}, 1, kLinesWithNull, 0},
      {"a/1\n" + longest, {'\0', "/"}, 1, kLinesWithNull, 0},
      {"a/1\r\n", {'\0', "/"}, 1, kLinesWithNull, 0},
  };
  for (const Case& c : cases) {
    const Listed got = listed(c.text, c.format, 4096);
    EXPECT_FALSE(got.status.ok);
    EXPECT_EQ(got.status.line, c.line);
    EXPECT_EQ(got.status.reason, c.reason);
    EXPECT_EQ(got.paths.size(), c.taken);
  }
  EXPECT_TRUE(listed(longest + "\n" + longest + "\r\n").status.ok);  // just fits, CR aside

  // The first read brings all four bytes and the second fails, so the error belongs to no line and
  // the number is 0.
  TextSource failing("a/1\n", 64, true);
  const NameListStatus s = read_name_list(failing, {}, [](const ListedPath&) {});
  EXPECT_FALSE(s.ok);
  EXPECT_EQ(s.line, 0U);
  EXPECT_EQ(s.reason, "Input/output error");
}

}  // namespace
}  // namespace qvn::cli
