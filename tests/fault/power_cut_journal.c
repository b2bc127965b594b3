/* Records, in a program it is preloaded into (LD_PRELOAD), what a power cut after each of its
 * calls could leave of one folder: every call that may touch a file is numbered, and a sync is
 * recorded with what it made durable, so that a test can rebuild the disk as it would be after a
 * cut at any call, keeping only what was synced.
 *
 *   QVN_JOURNAL         the file the records are appended to
 *   QVN_JOURNAL_FOLDER  the folder whose names are recorded
 *
 * Records, one line each, the bytes of a content record following its line:
 *   call N NAME              the Nth call from main() on (open, write, fsync, rename, ...)
 *   names synced|live K      the folder's K entries after a sync of it, or after a call that
 *                            changed its names; K lines "INODE NAME" follow
 *   content INODE SIZE       a file's bytes as a sync of it made them durable; SIZE bytes follow
 *
 * The records are written with raw system calls, so that they are never calls of their own. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload.h"

static atomic_long g_calls;

struct linux_dirent64 {
  ino64_t d_ino;
  off64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[];
};

static const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != NULL && value[0] != '\0' ? value : NULL;
}

static int open_journal(void) {
  const char* path = setting("QVN_JOURNAL");
  if (path == NULL) return -1;
  return (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
}

static void put(int journal, const void* bytes, size_t size) {
  const char* p = bytes;
  while (size > 0) {
    const long n = syscall(SYS_write, journal, p, size);
    if (n <= 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= (size_t)n;
  }
}

static void put_line(int journal, const char* format, ...) {
  char line[512];
  va_list args;
  va_start(args, format);
  const int len = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (len > 0) put(journal, line, (size_t)len < sizeof line ? (size_t)len : sizeof line - 1);
}

/* The folder's entries as they stand, "." and ".." left out. */
static void put_names(int journal, const char* kind) {
  const char* folder = setting("QVN_JOURNAL_FOLDER");
  const int dir = folder == NULL ? -1
                                 : (int)syscall(SYS_openat, AT_FDCWD, folder,
                                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  char lines[8192];
  size_t used = 0;
  int count = 0;
  char buf[4096];
  long n;
  while ((n = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0) {
    for (long at = 0; at < n;) {
      const struct linux_dirent64* e = (const struct linux_dirent64*)(buf + at);
      at += e->d_reclen;
      struct stat st;
      if (strcmp(e->d_name, ".") == 0 || strcmp(e->d_name, "..") == 0) continue;
      if (syscall(SYS_newfstatat, dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      const int len = snprintf(lines + used, sizeof lines - used, "%llu %s\n",
                               (unsigned long long)st.st_ino, e->d_name);
      if (len < 0 || (size_t)len >= sizeof lines - used) break;
      used += (size_t)len;
      ++count;
    }
  }
  syscall(SYS_close, dir);
  put_line(journal, "names %s %d\n", kind, count);
  put(journal, lines, used);
}

/* A synced file's bytes, read through a descriptor of its own, since the program's may be
 * write-only. */
static void put_content(int journal, int fd, const struct stat* st) {
  char self[64];
  snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const int file = (int)syscall(SYS_openat, AT_FDCWD, self, O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  char* bytes = malloc((size_t)st->st_size + 1);
  size_t got = 0;
  long n = 1;
  while (bytes != NULL && got < (size_t)st->st_size && n > 0) {
    n = syscall(SYS_pread64, file, bytes + got, (size_t)st->st_size - got, (off_t)got);
    if (n > 0) got += (size_t)n;
  }
  syscall(SYS_close, file);
  if (bytes == NULL) return;
  put_line(journal, "content %llu %zu\n", (unsigned long long)st->st_ino, got);
  put(journal, bytes, got);
  free(bytes);
}

static int is_folder_watched(const struct stat* st) {
  const char* folder = setting("QVN_JOURNAL_FOLDER");
  struct stat watched;
  return folder != NULL && syscall(SYS_newfstatat, AT_FDCWD, folder, &watched, 0) == 0 &&
         watched.st_dev == st->st_dev && watched.st_ino == st->st_ino;
}

enum effect { nothing, names_changed, synced };

/* Numbers the call, then records what it did: called after the call itself, with its result. */
static void record(const char* name, enum effect effect, int fd, long result) {
  if (!atomic_load(&g_counting)) return;
  const int saved = errno;
  const int journal = open_journal();
  if (journal >= 0) {
    put_line(journal, "call %ld %s\n", atomic_fetch_add(&g_calls, 1) + 1, name);
    struct stat st;
    if (result >= 0 && effect == names_changed) put_names(journal, "live");
    if (result >= 0 && effect == synced && syscall(SYS_fstat, fd, &st) == 0) {
      if (S_ISREG(st.st_mode)) put_content(journal, fd, &st);
      if (S_ISDIR(st.st_mode) && is_folder_watched(&st)) put_names(journal, "synced");
    }
    syscall(SYS_close, journal);
  }
  errno = saved;
}

static enum effect open_effect(int flags) {
  return (flags & O_CREAT) || (flags & O_TRUNC) ? names_changed : nothing;
}

int open(const char* path, int flags, ...) {
  const mode_t mode = MODE_ARGUMENT(flags);
  const int fd = NEXT(open)(path, flags, mode);
  record("open", open_effect(flags), fd, fd);
  return fd;
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dir, const char* path, int flags, ...) {
  const mode_t mode = MODE_ARGUMENT(flags);
  const int fd = NEXT(openat)(dir, path, flags, mode);
  record("openat", open_effect(flags), fd, fd);
  return fd;
}
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t write(int fd, const void* buf, size_t count) {
  const ssize_t n = NEXT(write)(fd, buf, count);
  record("write", nothing, fd, n);
  return n;
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset) {
  const ssize_t n = NEXT(pwrite)(fd, buf, count, offset);
  record("pwrite", nothing, fd, n);
  return n;
}
ssize_t pwrite64(int fd, const void* buf, size_t count, off_t offset)
    __attribute__((alias("pwrite")));

int ftruncate(int fd, off_t length) {
  const int r = NEXT(ftruncate)(fd, length);
  record("ftruncate", nothing, fd, r);
  return r;
}

int fsync(int fd) {
  const int r = NEXT(fsync)(fd);
  record("fsync", synced, fd, r);
  return r;
}

int fdatasync(int fd) {
  const int r = NEXT(fdatasync)(fd);
  record("fdatasync", synced, fd, r);
  return r;
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  const int r = NEXT(linkat)(from_dir, from, to_dir, to, flags);
  record("linkat", names_changed, -1, r);
  return r;
}

int rename(const char* from, const char* to) {
  const int r = NEXT(rename)(from, to);
  record("rename", names_changed, -1, r);
  return r;
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  const int r = NEXT(renameat)(from_dir, from, to_dir, to);
  record("renameat", names_changed, -1, r);
  return r;
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  const int r = NEXT(renameat2)(from_dir, from, to_dir, to, flags);
  record("renameat2", names_changed, -1, r);
  return r;
}

int unlink(const char* path) {
  const int r = NEXT(unlink)(path);
  record("unlink", names_changed, -1, r);
  return r;
}

int unlinkat(int dir, const char* path, int flags) {
  const int r = NEXT(unlinkat)(dir, path, flags);
  record("unlinkat", names_changed, -1, r);
  return r;
}

int close(int fd) {
  const int r = NEXT(close)(fd);
  record("close", nothing, fd, r);
  return r;
}

int fchmod(int fd, mode_t mode) {
  const int r = NEXT(fchmod)(fd, mode);
  record("fchmod", nothing, fd, r);
  return r;
}

int fchown(int fd, uid_t owner, gid_t group) {
  const int r = NEXT(fchown)(fd, owner, group);
  record("fchown", nothing, fd, r);
  return r;
}
