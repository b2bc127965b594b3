/*
 * Prepares a scratch tree, describes how each program is to be started on it, and runs it in a
 * forked child whose ending and output are collected. A caller builds a Scratch, asks run_of for
 * the Invocation, passes its target name and old bytes to reset, and then calls run_once. The
 * variant steers all of these steps, and it must be the same one throughout, since it decides both
 * the folder's mode and whether the child gives up root.
 */
#include "tests/fault/program_runs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace qvn::test {
namespace {

constexpr uid_t kNobody = 65534;

// Root ignores a folder's 0555 mode, so the in-place variant would meet no refusal unless the
// child becomes another user.
bool drops_root(Variant v) {
  return v == Variant::in_place && ::geteuid() == 0;
}

}  // namespace

const char* program_name(Program p) {
  switch (p) {
    case Program::report:
      return "Report";
    case Program::json:
      return "Json";
    case Program::settings:
      return "Settings";
  }
  return "";
}

const char* variant_name(Variant v) {
  switch (v) {
    case Variant::plain:
      return "";
    case Variant::no_tmpfile:
      return "NoTmpfile";
    case Variant::in_place:
      return "InPlace";
    case Variant::new_file:
      return "NewFile";
  }
  return "";
}

Scratch::Scratch(Variant variant) : variant_(variant) {
  if (drops_root(variant)) {
    copies_.emplace(std::vector<std::filesystem::path>{QVN_CHECK_PATH, QVN_QUIT_TOOL, QVN_FAULT_LIB,
                                                       QVN_JOURNAL_LIB});
  }
  ::chmod(root_.str().c_str(), 0755);
  std::filesystem::create_directory(input());
  std::filesystem::create_directory(out());
  for (const char* name : {"a1.txt", "a3.txt", "a5.txt"}) {
    std::filesystem::path p = input() / name;
    std::fclose(std::fopen(p.c_str(), "w"));
  }
}

// The folder may still be 0555 from reset, and a user other than root could not remove the target
// from it when root_ goes.
Scratch::~Scratch() {
  ::chmod(out().c_str(), 0755);
}

// The folder is opened up first because an earlier in-place reset left it read-only, and it is
// closed last because the target could not be created in it afterwards.
void Scratch::reset(const std::string& name, const std::string& old) const {
  ::chmod(out().c_str(), 0755);
  std::filesystem::remove_all(out());
  std::filesystem::create_directory(out());
  if (old == kNoFile) return;
  const std::filesystem::path target = out() / name;
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
  EXPECT_EQ(::write(fd, old.data(), old.size()), static_cast<ssize_t>(old.size()));
  ::close(fd);
  ::chmod(target.c_str(), 0666);
  ::chmod(out().c_str(), variant_ == Variant::in_place ? 0555 : 0755);
}

std::string Scratch::state(const std::string& name) const {
  const std::filesystem::path target = out() / name;
  return std::filesystem::exists(target) ? read_bytes(target) : kNoFile;
}

std::string Scratch::expected_listing(const std::string& name) const {
  return std::filesystem::exists(out() / name) ? name + "\n" : "";
}

std::filesystem::path Scratch::fresh_log(const char* what) const {
  std::filesystem::path log = root_.path() / what;
  ::close(::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
  ::chmod(log.c_str(), 0666);
  return log;
}

// A run that went well ends in 1 for the reports but 0 for the settings, so callers compare with
// success, not with zero. The settings program gets no path: it finds qvn.ini through the current
// directory that run_once sets.
Invocation run_of(Program p, Variant v, const Scratch& s) {
  const std::string target = (s.out() / "LIST.TXT").string();
  const std::string old = v == Variant::new_file   ? kNoFile
                          : p == Program::settings ? std::string(" 2 ,\"\", 7 , 9 ,\x1A")
                                                   : std::string("the old report\r\n");
  switch (p) {
    case Program::report:
      return {
          "LIST.TXT", {s.built(QVN_CHECK_PATH), "--output", target, s.input().string()}, 1, old};
    case Program::json:
      return {"LIST.TXT",
              {s.built(QVN_CHECK_PATH), "--json", "--output", target, s.input().string()},
              1,
              old};
    case Program::settings:
      return {"qvn.ini", {s.built(QVN_QUIT_TOOL)}, 0, old};
  }
  return {};
}

Ending run_once(const Invocation& r, Variant v, const Scratch& s, std::vector<std::string> env) {
  const std::string out = s.captured("stdout").string();
  const std::string err = s.captured("stderr").string();
  const bool drop_root = drops_root(v);
  const pid_t pid = ::fork();
  if (pid == 0) {
    exec_into(r.args, std::move(env), out, err, [&] {
      // The group goes first, since after setuid the process no longer has the right to change it.
      if (drop_root && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return false;
      return ::chdir(s.out().c_str()) == 0;
    });
  }
  Ending e;
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  e.exited = WIFEXITED(status);
  // An exit with 2 gives exited true and status 2; a kill by signal 9 gives exited false and
  // status 9.
  e.status = e.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  e.out = read_bytes(out);
  e.err = read_bytes(err);
  return e;
}

bool in_place_runs(Variant v) {
  // Where root would be dropped, an empty action is tried as "nobody" first; other runs need no
  // trial.
  return !drops_root(v) || run_as_nobody([] { return 0; }) == 0;
}

}  // namespace qvn::test
