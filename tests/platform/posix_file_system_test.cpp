/*
 * Runs PosixFileSystem and its writers on real files, links, FIFOs and devices. It covers names
 * converted between UTF-8 and CP932, paths, listings and reads with a limit. Writing goes through
 * open_writer, write and commit in that order, and a writer dropped before commit must leave the
 * old bytes. Checks of permissions run through run_as_nobody, since root passes over them; where
 * that gives -1, several tests repeat the check in their own process. Tests that need root or a
 * small disk of their own skip without it.
 */
#include "platform/posix/posix_file_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/cp932_differences.h"
#include "tests/support/temp_folder.h"
#include "tests/support/watchdog.h"

namespace qvn {
namespace {

TEST(Cp932Names, ConvertsWhatItCanAndKeepsWhatItCannot) {
  struct Case {
    std::string native;
    std::string cp932;
  };
  // A character that CP932 lacks becomes one "?", whatever its length in UTF-8: the emoji's four
  // bytes give one. A name that is not valid UTF-8 is kept byte for byte. The second byte of both
  // ソ and 表 is 0x5C, the ASCII backslash. Literals are split after an escape where a hex digit
  // follows, which would otherwise be read as part of it.
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xE3\x82\xBD\xE8\xA1\xA8", "\x83\x5C\x95\x5C"},  // ソ表
      {"\xE5\x86\x99\xE7\x9C\x9F"
       "012.jpg",
       "\x8E\xCA\x90\x5E"
       "012.jpg"},  // 写真012.jpg
      {"a\xF0\x9F\x98\x80"
       "7.png",
       "a?7.png"},  // an emoji
      {"\xC3\xA9t\xC3\xA9",
       "\x3F"
       "t?"},  // été
      {"bad\xFF\xFE"
       "1.txt",
       "bad\xFF\xFE"
       "1.txt"},                         // not UTF-8
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // a lone surrogate
  };
  // One object converts all the names, so a malformed one must leave nothing behind that spoils
  // the next.
  Cp932Names names;
  for (const Case& c : cases) EXPECT_EQ(names.to_cp932(c.native), c.cp932) << c.native;
  EXPECT_EQ(names.to_native("\x83\x5C\x95\x5C"), "\xE3\x82\xBD\xE8\xA1\xA8");
  EXPECT_EQ(names.to_native("\x83"), "\x83");  // half a character comes through as it is
}

TEST(Cp932Names, ConvertsBothWaysWhereShiftJisDiffers) {
  Cp932Names names;
  std::string listed;
  std::vector<std::size_t> starts;
  for (const test::Cp932Difference& c : test::kCp932Differences) {
    EXPECT_EQ(names.to_cp932(c.utf8), c.cp932) << c.utf8;
    // The same two buffers go into each call, so a result must replace what the last one left and
    // not be added to it.
    names.to_cp932(c.utf8, listed, starts);
    EXPECT_EQ(listed, c.cp932) << c.utf8;
    EXPECT_EQ(names.to_native(c.cp932), c.utf8) << c.utf8;
  }
}

TEST(PosixFileSystem, FullPathTakesDotDotAsTheKernelDoes) {
  const test::TempFolder folder;
  // Made canonical because the temporary folder may itself lie behind a link, while the expected
  // paths are compared as text.
  const std::string root = std::filesystem::canonical(folder.path()).string();
  namespace sfs = std::filesystem;
  sfs::create_directories(folder.path() / "real" / "sub" / "deep");
  folder.touch("file");
  sfs::create_directory_symlink("real/sub", folder.path() / "lnk");
  sfs::create_directory_symlink(folder.path() / "real" / "sub" / "deep", folder.path() / "abs");
  sfs::create_directory_symlink("lnk", folder.path() / "chain");
  // The target of this link has a ".." after another link, so it too must be resolved by
  // following: the parent of real/sub is real, and its "sub" is real/sub again.
  sfs::create_directory_symlink("lnk/../sub", folder.path() / "twisted");
  sfs::create_directory_symlink("loop", folder.path() / "loop");
  struct Case {
    std::string in;    // relative to the folder
    std::string want;  // relative to the folder; "!" for not found
  };
  // Removing "lnk/.." as text would give the folder itself, but the kernel follows the link to
  // real/sub first and then goes up to real. A ".." after something missing, a file or a loop is
  // not found.
  const Case cases[] = {
      {"lnk/..", "/real"},
      {"lnk", "/lnk"},  // a link that no ".." follows is kept as named
      {"lnk/deep", "/lnk/deep"},
      {"lnk/../sub/./deep/", "/real/sub/deep"},
      {"lnk/deep/..", "/lnk"},  // the same folder as real/sub, reached through the link
      {"abs/../..", "/real"},
      {"chain/..", "/real"},
      {"twisted/..", "/real"},  // twisted leads to real/sub, whose parent is real
      {"real//sub/../../file", "/file"},
      {"gone/..", "!"},
      {"file/..", "!"},
      {"loop/..", "!"},
  };
  // The relative inputs, and the relative paths given to equivalent() below, are resolved from
  // here.
  ASSERT_EQ(::chdir(folder.str().c_str()), 0);
  PosixFileSystem fs;
  for (const Case& c : cases) {
    std::filesystem::path p;
    const FsStatus s = fs.full_path(c.in, p);
    if (c.want == "!") {
      EXPECT_EQ(s.code, FsCode::not_found) << c.in << " gave " << p.native();
      continue;
    }
    ASSERT_TRUE(s.ok()) << c.in << ": " << s.reason;
    EXPECT_EQ(p.native(), root + c.want) << c.in;
    EXPECT_TRUE(sfs::equivalent(p, c.in)) << c.in;  // the folder the kernel opens
    // The same path written from the root must give the same result as the relative one.
    ASSERT_TRUE(fs.full_path(root + "/" + c.in, p).ok()) << c.in;
    EXPECT_EQ(p.native(), root + c.want) << c.in;
  }
  std::filesystem::path p;
  // The parent of the root is the root, and repeated or trailing slashes fall away.
  for (const std::string in : {"/", "//", "/..", "/../.", "//tmp//"}) {
    ASSERT_TRUE(fs.full_path(in, p).ok()) << in;
    EXPECT_EQ(p.native(), in == "//tmp//" ? "/tmp" : "/") << in;
  }
  // Nothing of this name was created: a last part that does not exist is no error as long as no
  // ".." follows it.
  ASSERT_TRUE(fs.full_path("\xE3\x82\xBD", p).ok());
  const std::string cp932 = fs.cp932_text(p);
  // The last three bytes are the slash and the two bytes of ソ, the second of which equals a
  // backslash and must not be taken for a separator.
  EXPECT_EQ(cp932.substr(cp932.size() - 3), "/\x83\x5C");
  // Leaves the temporary folder, so that it is not the working folder when it is removed or when
  // later tests run.
  ASSERT_EQ(::chdir("/"), 0);
}

TEST(PosixFileSystem, ListsEveryEntryWhoseNameReadsInCp932) {
  const test::TempFolder folder;
  folder.touch(
      "\xE3\x82\xBD"
      "1.txt");
  folder.touch(
      "x\xF0\x9F\x98\x80"
      "2.txt");
  folder.touch(
      "raw\xFF"
      "3.txt");
  folder.touch(".hidden4");
  // 251 letters and ".txt" make 255 bytes, the longest name that common Linux file systems take.
  folder.touch(std::string(251, 'n') + ".txt");
  std::filesystem::create_directory(folder.path() / "sub5");
  PosixFileSystem fs;
  std::filesystem::path path;
  ASSERT_TRUE(fs.full_path(folder.str(), path).ok());
  std::vector<std::string> names;
  std::string utf8;
  std::string cp932;
  std::vector<std::size_t> starts;
  ASSERT_TRUE(fs.list_entries(path, [&](const FolderEntry& e) {
                  // The buffers are reused from entry to entry, so the name is copied into the
                  // list before the next one overwrites it.
                  fs.name_cp932(fs.name_utf8(e.native, utf8), cp932, starts);
                  names.push_back(cp932);
                }).ok());
  std::sort(names.begin(), names.end());
  const std::string raw = std::string("raw\xFF") + "3.txt";
  const std::string katakana = std::string("\x83\x5C") + "1.txt";
  // Strings compare by unsigned bytes, so the name that starts with 0x83 comes after all the ASCII
  // ones.
  const std::vector<std::string> want = {".", "..",   ".hidden4", std::string(251, 'n') + ".txt",
                                         raw, "sub5", "x?2.txt",  katakana};
  EXPECT_EQ(names, want);
}

// Lengths are looked up a read of the folder at a time, on several threads, from the first
// entry asked: over many reads, and whether every entry is asked or only some, each entry gets
// its own length, and only a regular file has one.
TEST(PosixFileSystem, EntriesTellTheLengthsOfRegularFilesWhenAsked) {
  const test::TempFolder folder;
  constexpr int kFiles = 40000;  // more than one read of the folder, whatever its size
  for (int i = 0; i < kFiles; ++i) {
    // Lengths run from 0 to 4, so frame.7 has 2 bytes and frame.8 has 3; a length given to the
    // wrong entry mostly shows. The empty files also tell a length of zero from no length.
    folder.touch("frame." + std::to_string(i), std::string(static_cast<std::size_t>(i % 5), 'x'));
  }
  std::filesystem::create_directory(folder.path() / "sub");
  // The file it names has one byte, so a link that was followed would show a length.
  std::filesystem::create_symlink("frame.1", folder.path() / "link");
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  for (const std::size_t every : {std::size_t{1}, std::size_t{7}}) {
    PosixFileSystem fs;
    std::size_t seen = 0;
    std::size_t asked = 0;
    ASSERT_TRUE(fs.list_entries(folder.path(), [&](const FolderEntry& e) {
                    // Each entry is counted before the choice, so `seen` covers the whole folder
                    // even when only every seventh is asked.
                    if (seen++ % every != 0) return;
                    ++asked;
                    const std::string name(e.native);
                    const std::optional<std::uint64_t> length = e.file_size();
                    if (name.starts_with("frame.")) {
                      EXPECT_EQ(length, std::stoul(name.substr(6)) % 5) << name;
                    } else {
                      EXPECT_EQ(length, std::nullopt) << name;
                    }
                  }).ok());
    // The five others are ".", "..", the folder, the link and the FIFO.
    EXPECT_EQ(seen, kFiles + 5U);
    // Guards against a run that asked hardly any entry: for every seventh the count must be above
    // 5,713, and 40,005 entries give 5,715.
    EXPECT_GT(asked, kFiles / every - 1) << every;
  }
}

TEST(PosixFileSystem, EntriesSayWhichAreFoldersAndLinksAreNot) {
  const test::TempFolder folder;
  folder.touch("f1.txt");
  folder.touch(
      "x\xF0\x9F\x98\x80"
      "2.txt");
  std::filesystem::create_directory(folder.path() / "sub3");
  std::filesystem::create_directory_symlink(folder.path() / "sub3", folder.path() / "link4");
  // A link to itself cannot be followed, so it would show a type error if the listing looked
  // through links.
  std::filesystem::create_directory_symlink(folder.path() / "loop5", folder.path() / "loop5");
  std::filesystem::path path;
  ASSERT_TRUE(PosixFileSystem().full_path(folder.str(), path).ok());
  struct Seen {
    std::string native;
    bool is_folder;
    // Sorting needs the name alone, as names are unique in a folder; equality compares the type as
    // well.
    bool operator<(const Seen& o) const { return native < o.native; }
    bool operator==(const Seen&) const = default;
  };
  const auto seen_with = [&](EntryTypes types) {
    PosixFileSystem fs(types);
    std::vector<Seen> seen;
    EXPECT_TRUE(fs.list_entries(path, [&](const FolderEntry& e) {
                    EXPECT_EQ(e.type_error, nullptr) << e.native;
                    seen.push_back({std::string(e.native), e.is_folder});
                  }).ok());
    std::sort(seen.begin(), seen.end());
    return seen;
  };
  const std::vector<Seen> want = {
      {".", true},
      {"..", true},
      {"f1.txt", false},
      {"link4", false},
      {"loop5", false},
      {"sub3", true},
      {"x\xF0\x9F\x98\x80"
       "2.txt",
       false},
  };
  // Types taken from the listing and types looked up entry by entry must agree.
  EXPECT_EQ(seen_with(EntryTypes::from_listing), want);
  EXPECT_EQ(seen_with(EntryTypes::looked_up), want);
  PosixFileSystem fs;
  EXPECT_EQ(fs.list_entries(fs.from_cp932(folder.str() + "/gone"), [](const FolderEntry&) {}).code,
            FsCode::not_found);
}

// A folder listed but not searched: its entries cannot be looked up, so a listing that must look
// each one up says so for every entry, and one that needs the names alone says nothing.
TEST(PosixFileSystem, ANamesOnlyListingLooksNothingUp) {
  const test::TempFolder folder;
  // Another user must be able to pass through the outer folder to reach the one under test.
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::filesystem::create_directory(folder.path() / "shut");
  folder.touch("shut/f1");
  std::filesystem::create_directory(folder.path() / "shut" / "sub2");
  // Read permission without search permission lets the names be listed, but no entry be looked up.
  std::filesystem::permissions(folder.path() / "shut", std::filesystem::perms::owner_read |
                                                           std::filesystem::perms::others_read);
  const std::filesystem::path shut = folder.path() / "shut";
  // Each entry as "NAME:" with "?" where its type could not be told.
  const auto listed = [&](bool names_only) {
    PosixFileSystem fs(EntryTypes::looked_up);
    std::vector<std::string> seen;
    const auto note = [&](const FolderEntry& e) {
      seen.push_back(std::string(e.native) + (e.type_error != nullptr ? "?" : ""));
    };
    const FsStatus s = names_only ? fs.list_names(shut, note) : fs.list_entries(shut, note);
    std::sort(seen.begin(), seen.end());
    std::string text = s.ok() ? "" : "failed ";
    for (const std::string& name : seen) text += name + " ";
    return text;
  };
  const int status = test::run_as_nobody([&] {
    // With the mark added, "..?" sorts before ".?", because a full stop comes before a question
    // mark in ASCII.
    return listed(true) == ". .. f1 sub2 " && listed(false) == "..? .? f1? sub2? " ? 0 : 1;
  });
  if (status == -1) {
    EXPECT_EQ(listed(true), ". .. f1 sub2 ");
    EXPECT_EQ(listed(false), "..? .? f1? sub2? ");
  } else {
    EXPECT_EQ(status, 0) << "as nobody";
  }
  // Gives the owner access again, so that the contents can be removed with the temporary folder.
  std::filesystem::permissions(shut, std::filesystem::perms::owner_all);
}

TEST(PosixFileSystem, ListingFailuresAreReported) {
  const test::TempFolder folder;
  const std::string file = folder.touch("f.txt");
  PosixFileSystem fs;
  auto list = [&](const std::string& native) {
    return fs.list_entries(fs.from_cp932(native), [](const FolderEntry&) {}).code;
  };
  EXPECT_EQ(list(folder.str() + "/gone"), FsCode::not_found);
  // A regular file listed as if it were a folder is reported as not found, just as a missing path
  // is.
  EXPECT_EQ(list(file), FsCode::not_found);
  std::filesystem::permissions(folder.path(), std::filesystem::perms::all);
  std::filesystem::create_directory(folder.path() / "locked");
  std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::none);
  const std::string locked = folder.str() + "/locked";
  const int status =
      test::run_as_nobody([&] { return list(locked) == FsCode::access_denied ? 0 : 1; });
  if (status == -1) {
    EXPECT_EQ(list(locked), FsCode::access_denied);
  } else {
    EXPECT_EQ(status, 0);
  }
}

TEST(PosixFileSystem, ReadsOnlyRegularFilesAndOnlyAsFarAsAsked) {
  const test::TempFolder folder;
  const std::string big = folder.touch("big", std::string(3 << 20, 'b'));
  PosixFileSystem fs;
  std::string bytes;
  // The limit is far below the file's 3 MiB, so exactly 4,097 bytes must come back.
  ASSERT_TRUE(fs.read_file(fs.from_cp932(big), 4097, bytes).ok());
  EXPECT_EQ(bytes.size(), 4097U);
  ASSERT_TRUE(fs.read_file(fs.from_cp932(folder.touch("small", "abc")), 4097, bytes).ok());
  // The buffer still held 4,097 bytes from the read before, so it must be replaced and not added
  // to.
  EXPECT_EQ(bytes, "abc");

  // A plain open of a FIFO waits for a writer, and such a hang would otherwise stop the whole run.
  const test::Watchdog watchdog(30);
  const std::string fifo = folder.str() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // /dev/zero never ends, and here it is reached through a link, so the kind of file must be
  // judged after following it.
  std::filesystem::create_symlink("/dev/zero", folder.path() / "zero");
  for (const std::string& no_file : {fifo, folder.str() + "/zero", folder.str()}) {
    EXPECT_EQ(fs.read_file(fs.from_cp932(no_file), 4097, bytes).code, FsCode::access_denied)
        << no_file;
  }
}

TEST(PosixFileWriter, NothingReachesTheTargetBeforeCommit) {
  const test::TempFolder folder;
  const std::string target = folder.touch("out.txt", "before");
  PosixFileSystem fs;
  {
    // Lives only in this block, so it is destroyed with bytes written but not committed.
    std::unique_ptr<FileWriter> writer;
    ASSERT_TRUE(fs.open_writer(fs.from_cp932(target), writer).ok());
    ASSERT_TRUE(writer->write("half").ok());
  }
  EXPECT_EQ(test::read_bytes(target), "before");
  // The listing shows that the dropped writer left no other file behind.
  EXPECT_EQ(test::listing(folder.path()), "out.txt\n");

  std::unique_ptr<FileWriter> writer;
  ASSERT_TRUE(fs.open_writer(fs.from_cp932(target), writer).ok());
  ASSERT_TRUE(writer->write("after").ok());
  ASSERT_TRUE(writer->commit().ok());
  EXPECT_EQ(test::read_bytes(target), "after");
  EXPECT_EQ(test::listing(folder.path()), "out.txt\n");
}

TEST(PosixFileWriter, ALinkStaysALinkAndTheModeIsKept) {
  const test::TempFolder folder;
  const std::string real = folder.touch("real.ini", "old");
  // Mode 0640 differs from the 0644 that a new file gets under the common umask, so a mode that
  // was not carried over would show there.
  std::filesystem::permissions(real, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read);
  std::filesystem::create_symlink(real, folder.path() / "link.ini");
  PosixFileSystem fs;
  std::unique_ptr<FileWriter> writer;
  ASSERT_TRUE(fs.open_writer(fs.from_cp932(folder.str() + "/link.ini"), writer).ok());
  ASSERT_TRUE(writer->write("new").ok());
  ASSERT_TRUE(writer->commit().ok());
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.ini"));
  EXPECT_EQ(test::read_bytes(real), "new");
  EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// Writes `bytes` through a writer and commits; the first failure, if any.
FsStatus write_whole(const std::string& target, std::string_view bytes) {
  PosixFileSystem fs;
  std::unique_ptr<FileWriter> writer;
  // Returning early destroys the writer before commit, so a failed write is also a dropped one.
  if (FsStatus s = fs.open_writer(fs.from_cp932(target), writer); !s.ok()) return s;
  if (FsStatus s = writer->write(bytes); !s.ok()) return s;
  return writer->commit();
}

// A copy of a /dev character device in `folder` where mknod is allowed (root), else the real one,
// which an unprivileged process cannot damage.
std::string device(const test::TempFolder& folder, const std::string& name, unsigned minor) {
  std::string copy = folder.str() + "/" + name;
  // Major 1 holds the memory devices, where minor 3 is null and 7 is full, as the callers pass
  // them. A writer that replaced its target by a new file would replace only this copy.
  if (::mknod(copy.c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0) return copy;
  return "/dev/" + name;
}

bool is_char_device(const std::string& path) {
  // stat follows links, so this judges what the path leads to.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

TEST(PosixFileWriter, DevicesAreWrittenAsTheyStand) {
  const test::TempFolder folder;
  const std::string null = device(folder, "null", 3);
  EXPECT_TRUE(write_whole(null, "report").ok());
  EXPECT_TRUE(is_char_device(null));
  const std::string full = device(folder, "full", 7);
  // Writing to /dev/full fails as on a disk with no space left, and the device must still be there
  // afterwards.
  EXPECT_EQ(write_whole(full, "report").code, FsCode::disk_full);
  EXPECT_TRUE(is_char_device(full));
  // A path that begins with the folder is a copy made by mknod, and both copies are then listed.
  // Otherwise the real devices were used and the folder stays empty.
  EXPECT_EQ(test::listing(folder.path()), null.rfind(folder.str(), 0) == 0 ? "full\nnull\n" : "");
}

TEST(PosixFileWriter, AFifoIsWrittenToItsReader) {
  const test::TempFolder folder;
  const std::string fifo = folder.str() + "/fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(write_whole(fifo, "nobody reads").code, FsCode::not_ready);  // never waits
  // Without O_NONBLOCK this open would wait for a writer, which comes only later in the same
  // thread.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const FsStatus s = write_whole(fifo, "through the pipe");
  EXPECT_TRUE(s.ok()) << s.reason;
  char buf[32] = {};
  // The 16 bytes wait in the pipe's buffer after the writer has gone. The array starts as zeros
  // and is longer, so the text ends properly.
  EXPECT_EQ(::read(reader, buf, sizeof buf), 16);
  ::close(reader);
  EXPECT_EQ(std::string(buf), "through the pipe");
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_EQ(test::listing(folder.path()), "fifo\n");
}

TEST(PosixFileWriter, StandardOutputThroughProcIsWrittenDirectly) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const test::TempFolder folder;
  const std::filesystem::path out = folder.path() / "stdout";
  // A pipe has no name in a folder that a new file could take over, so the bytes must go into the
  // open pipe itself.
  std::filesystem::create_symlink("/proc/self/fd/" + std::to_string(pipe_fds[1]), out);
  EXPECT_TRUE(write_whole(out.string(), "lines").ok());
  ::close(pipe_fds[1]);
  char buf[16] = {};
  EXPECT_EQ(::read(pipe_fds[0], buf, sizeof buf), 5);
  ::close(pipe_fds[0]);
  EXPECT_EQ(std::string(buf), "lines");
  EXPECT_TRUE(std::filesystem::is_symlink(out));
}

TEST(PosixFileWriter, LinksAreFollowedToTheFileTheyName) {
  const test::TempFolder folder;
  const std::filesystem::path& dir = folder.path();
  std::filesystem::create_directory(dir / "real");
  // The target does not exist yet and is named relative to the link's own folder, so the new file
  // must appear inside "real".
  std::filesystem::create_symlink("real/new.ini", dir / "dangling");
  std::filesystem::create_symlink("dangling", dir / "chain");
  ASSERT_TRUE(write_whole((dir / "chain").string(), "created").ok());
  EXPECT_EQ(test::read_bytes(dir / "real/new.ini"), "created");
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain"));
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling"));
  // Neither folder holds anything but the links and the new file, so no temporary name was left in
  // either.
  EXPECT_EQ(test::listing(dir), "chain\ndangling\nreal\n");
  EXPECT_EQ(test::listing(dir / "real"), "new.ini\n");

  std::filesystem::create_symlink("loop", dir / "loop");
  EXPECT_EQ(write_whole((dir / "loop").string(), "x").code, FsCode::not_found);
}

TEST(PosixFileWriter, TheReplacedFileKeepsItsOwner) {
  const test::TempFolder folder;
  const std::string target = folder.touch("owned.txt", "old");
  // Gives the file to an owner other than the one running the test, as a replacement file would
  // otherwise belong to the right user by chance.
  if (::chown(target.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "needs root to give a file away";
  ASSERT_TRUE(write_whole(target, "new").ok());
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534U);
  EXPECT_EQ(st.st_gid, 65534U);
  EXPECT_EQ(test::read_bytes(target), "new");
}

TEST(PosixFileWriter, ANewFileTakesTheUmask) {
  const test::TempFolder folder;
  // A new file asks for 0666, and the mask 027 takes away group write and everything for others,
  // which leaves 0640. The mask holds for the whole process, so it is put back before any
  // assertion can end the test.
  const mode_t old_mask = ::umask(027);
  const FsStatus s = write_whole(folder.str() + "/new.txt", "x");
  ::umask(old_mask);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(std::filesystem::status(folder.path() / "new.txt").permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read);
}

// A folder that takes no new name does not stop a file that may itself be written: it is
// rewritten in place, shorter or longer, and a failed write puts the old bytes back.
TEST(PosixFileWriter, AWritableFileInAFolderThatRefusesNewNamesIsWrittenInPlace) {
  const test::TempFolder folder;
  ::chmod(folder.str().c_str(), 0755);
  const std::string target = folder.touch("qvn.ini", "the old settings, longer than the new");
  ::chmod(target.c_str(), 0666);
  ::chmod(folder.str().c_str(), 0555);
  // Each step returns its own number, so a failure in another process still tells where it
  // stopped.
  const auto in_folder = [&] {
    // The new text is shorter than the old, so the file must also be cut; the next write makes it
    // longer again.
    if (!write_whole(target, "new").ok()) return 1;
    if (test::read_bytes(target) != "new") return 2;
    if (!write_whole(target, "newer and longer than that").ok()) return 3;
    if (test::read_bytes(target) != "newer and longer than that") return 4;
    PosixFileSystem fs;
    std::unique_ptr<FileWriter> writer;
    if (!fs.open_writer(target, writer).ok() || !writer->write("half").ok()) return 5;
    // The target itself was being rewritten, so dropping the writer has to bring the old bytes
    // back.
    writer.reset();  // dropped before commit, as a failed write drops it
    if (test::read_bytes(target) != "newer and longer than that") return 6;
    return test::listing(folder.path()) == "qvn.ini\n" ? 0 : 7;
  };
  const int nobody = test::run_as_nobody(in_folder);
  // Where the check could not run as another user, it runs here, and the same step number is
  // compared.
  EXPECT_EQ(nobody == -1 ? in_folder() : nobody, 0);
  ::chmod(folder.str().c_str(), 0755);
}

// Written in place on a disk that fills up, the file gets its old bytes back: they still have
// their blocks.
TEST(PosixFileWriter, InPlaceOnADiskThatFillsUpTheOldBytesComeBack) {
  const test::SmallDisk disk("size=8k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  ::chmod(disk.str().c_str(), 0755);
  // 3,000 bytes fit on the disk of 8 KiB, while the 20,000 written later cannot, so that write
  // fails on the way.
  const std::string old(3000, 'o');
  const std::string target = disk.str() + "/qvn.ini";
  {
    std::FILE* f = std::fopen(target.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(old.data(), 1, old.size(), f);
    std::fclose(f);
  }
  ::chmod(target.c_str(), 0666);
  ::chmod(disk.str().c_str(), 0555);
  const int status = test::run_as_nobody([&] {
    // The failure must be told as a full disk, and only then are the old bytes compared, which had
    // to be written back while the disk was full.
    if (write_whole(target, std::string(20000, 'n')).code != FsCode::disk_full) return 1;
    if (test::read_bytes(target) != old) return 2;
    return test::listing(disk.str()) == "qvn.ini\n" ? 0 : 3;
  });
  ::chmod(disk.str().c_str(), 0755);
  EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace qvn
