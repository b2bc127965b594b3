/* Fails one call of the C library in a program it is preloaded into (LD_PRELOAD), as a file
 * system or an allocator would fail it, so that a sweep can fail each call in turn.
 *
 *   QVN_FAULT_CALL    which calls: open, read, write, getdents64, stat, linkat, rename, fsync,
 *                     close, unlink, readlink, access, fchmod, ftruncate, lseek, getcwd, malloc,
 *                     inotify, poll, signalfd
 *                     (each name covers its family: open is open and openat, stat is stat,
 *                     lstat, fstat, fstatat and statx, rename is rename, renameat and
 *                     renameat2, fsync is fsync and fdatasync, fchmod is fchmod and fchown,
 *                     malloc is malloc, calloc and realloc, inotify is inotify_init1,
 *                     inotify_add_watch and inotify_rm_watch); lookup is the stat family's
 *                     calls that name a path (stat, lstat, fstatat, statx), not fstat of an
 *                     open descriptor
 *   QVN_FAULT_N       the Nth such call from main() on fails (1 is the first)
 *   QVN_FAULT_ERRNO   with this errno (a number)
 *   QVN_FAULT_SIGNAL  instead of failing, the call first raises this signal, then goes on
 *   QVN_FAULT_LOG     a file to which one line is appended when the call is made to fail: the
 *                     kind and N, and " folder" where a sync was of a folder
 *   QVN_FAULT_COUNT   a file to which the number of the chosen calls made is written at exit,
 *                     so that a sweep knows how far its N go
 *   QVN_FAULT_THREADS a file to which a line is appended as each thread is started, with the
 *                     number of chosen calls made so far: with malloc, the allocation that
 *                     starting the thread has just made is that number
 *   QVN_FAULT_NO_TMPFILE  when set, open() refuses O_TMPFILE with EOPNOTSUPP, as a file system
 *                     without unnamed files does (never counted)
 *
 * Calls before main() starts (the loader's, the libraries' constructors) are never counted. */
#define _GNU_SOURCE
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "preload.h"

void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* old, size_t size);

static atomic_long g_seen;
static atomic_int g_tripped;

static const char* setting(const char* name) {
  const char* value = getenv(name);
  return value != NULL && value[0] != '\0' ? value : NULL;
}

static long number_setting(const char* name) {
  const char* value = setting(name);
  return value == NULL ? 0 : strtol(value, NULL, 10);
}

/* Appends the line with the raw system calls, so that the log is never a counted write. */
static void append_line(const char* setting_name, const char* family, long n, const char* note) {
  const char* path = setting(setting_name);
  if (path == NULL) return;
  const int fd =
      (int)syscall(SYS_openat, AT_FDCWD, path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[96];
  const int len = snprintf(line, sizeof line, "%s %ld%s\n", family, n, note);
  if (len > 0) (void)syscall(SYS_write, fd, line, (size_t)len);
  (void)syscall(SYS_close, fd);
}

static void log_trip(const char* family, long n, const char* note) {
  append_line("QVN_FAULT_LOG", family, n, note);
}

/* Only a run that returns from main() or calls exit() gets here; one killed has no count. */
__attribute__((destructor)) static void write_count(void) {
  const char* chosen = setting("QVN_FAULT_CALL");
  if (chosen != NULL) append_line("QVN_FAULT_COUNT", chosen, atomic_load(&g_seen), "");
}

/* 1 when this call is the one to fail; errno is then set. A signal raised instead returns 0.
 * The note goes into the log after the call's number. */
static int trips_noting(const char* family, const char* note) {
  if (!atomic_load(&g_counting)) return 0;
  const char* chosen = setting("QVN_FAULT_CALL");
  if (chosen == NULL || strcmp(chosen, family) != 0) return 0;
  const long n = atomic_fetch_add(&g_seen, 1) + 1;
  if (n != number_setting("QVN_FAULT_N") || atomic_exchange(&g_tripped, 1)) return 0;
  const int saved = errno;
  log_trip(family, n, note);
  const long sig = number_setting("QVN_FAULT_SIGNAL");
  if (sig > 0) {
    errno = saved;
    raise((int)sig);
    return 0;
  }
  errno = (int)number_setting("QVN_FAULT_ERRNO");
  return 1;
}

static int trips(const char* family) {
  return trips_noting(family, "");
}

/* " folder" for a descriptor of a folder, looked at with the raw call so that it is not counted. */
static const char* kind_note(int fd) {
  struct stat st;
  return syscall(SYS_fstat, fd, &st) == 0 && S_ISDIR(st.st_mode) ? " folder" : "";
}

static int no_tmpfile(int flags) {
  return (flags & O_TMPFILE) == O_TMPFILE && setting("QVN_FAULT_NO_TMPFILE") != NULL;
}

int open(const char* path, int flags, ...) {
  const mode_t mode = MODE_ARGUMENT(flags);
  if (no_tmpfile(flags)) return errno = EOPNOTSUPP, -1;
  if (trips("open")) return -1;
  return NEXT(open)(path, flags, mode);
}
int open64(const char* path, int flags, ...) __attribute__((alias("open")));

int openat(int dir, const char* path, int flags, ...) {
  const mode_t mode = MODE_ARGUMENT(flags);
  if (no_tmpfile(flags)) return errno = EOPNOTSUPP, -1;
  if (trips("open")) return -1;
  return NEXT(openat)(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...) __attribute__((alias("openat")));

ssize_t read(int fd, void* buf, size_t count) {
  if (trips("read")) return -1;
  return NEXT(read)(fd, buf, count);
}

ssize_t write(int fd, const void* buf, size_t count) {
  if (trips("write")) return -1;
  return NEXT(write)(fd, buf, count);
}

ssize_t getdents64(int fd, void* buf, size_t count) {
  if (trips("getdents64")) return -1;
  return NEXT(getdents64)(fd, buf, count);
}

struct dirent* readdir(DIR* dir) {
  if (trips("getdents64")) return NULL;
  return NEXT(readdir)(dir);
}

int stat(const char* path, struct stat* st) {
  if (trips("stat") || trips("lookup")) return -1;
  return NEXT(stat)(path, st);
}

int lstat(const char* path, struct stat* st) {
  if (trips("stat") || trips("lookup")) return -1;
  return NEXT(lstat)(path, st);
}

int fstat(int fd, struct stat* st) {
  if (trips("stat")) return -1;
  return NEXT(fstat)(fd, st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
  if (trips("stat") || trips("lookup")) return -1;
  return NEXT(fstatat)(dir, path, st, flags);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st) {
  if (trips("stat") || trips("lookup")) return -1;
  return NEXT(statx)(dir, path, flags, mask, st);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags) {
  if (trips("linkat")) return -1;
  return NEXT(linkat)(from_dir, from, to_dir, to, flags);
}

int rename(const char* from, const char* to) {
  if (trips("rename")) return -1;
  return NEXT(rename)(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to) {
  if (trips("rename")) return -1;
  return NEXT(renameat)(from_dir, from, to_dir, to);
}

int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) {
  if (trips("rename")) return -1;
  return NEXT(renameat2)(from_dir, from, to_dir, to, flags);
}

int fsync(int fd) {
  if (trips_noting("fsync", kind_note(fd))) return -1;
  return NEXT(fsync)(fd);
}

int fdatasync(int fd) {
  if (trips_noting("fsync", kind_note(fd))) return -1;
  return NEXT(fdatasync)(fd);
}

int close(int fd) {
  /* A failed close still closes, as Linux's does. */
  const int failed = trips("close");
  const int result = NEXT(close)(fd);
  if (failed) return errno = (int)number_setting("QVN_FAULT_ERRNO"), -1;
  return result;
}

int unlink(const char* path) {
  if (trips("unlink")) return -1;
  return NEXT(unlink)(path);
}

ssize_t readlink(const char* path, char* buf, size_t size) {
  if (trips("readlink")) return -1;
  return NEXT(readlink)(path, buf, size);
}

int access(const char* path, int mode) {
  if (trips("access")) return -1;
  return NEXT(access)(path, mode);
}

int fchmod(int fd, mode_t mode) {
  if (trips("fchmod")) return -1;
  return NEXT(fchmod)(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group) {
  if (trips("fchmod")) return -1;
  return NEXT(fchown)(fd, owner, group);
}

int ftruncate(int fd, off_t length) {
  if (trips("ftruncate")) return -1;
  return NEXT(ftruncate)(fd, length);
}

off_t lseek(int fd, off_t offset, int whence) {
  if (trips("lseek")) return -1;
  return NEXT(lseek)(fd, offset, whence);
}

char* getcwd(char* buf, size_t size) {
  if (trips("getcwd")) return NULL;
  return NEXT(getcwd)(buf, size);
}

int inotify_init1(int flags) {
  if (trips("inotify")) return -1;
  return NEXT(inotify_init1)(flags);
}

int inotify_add_watch(int fd, const char* path, uint32_t mask) {
  if (trips("inotify")) return -1;
  return NEXT(inotify_add_watch)(fd, path, mask);
}

int inotify_rm_watch(int fd, int wd) {
  if (trips("inotify")) return -1;
  return NEXT(inotify_rm_watch)(fd, wd);
}

int poll(struct pollfd* fds, nfds_t count, int timeout) {
  if (trips("poll")) return -1;
  return NEXT(poll)(fds, count, timeout);
}

int signalfd(int fd, const sigset_t* mask, int flags) {
  if (trips("signalfd")) return -1;
  return NEXT(signalfd)(fd, mask, flags);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                   void* arg) {
  if (atomic_load(&g_counting)) append_line("QVN_FAULT_THREADS", "thread", atomic_load(&g_seen), "");
  return NEXT(pthread_create)(thread, attr, start, arg);
}

void* malloc(size_t size) {
  if (trips("malloc")) return NULL;
  return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) {
  if (trips("malloc")) return NULL;
  return __libc_calloc(count, size);
}

void* realloc(void* old, size_t size) {
  if (trips("malloc")) return NULL;
  return __libc_realloc(old, size);
}
