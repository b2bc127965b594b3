/* What a library preloaded into a program (LD_PRELOAD) to stand in for calls of the C library
 * needs: the library's own function behind each stand-in, and whether main() has started, since
 * the calls of the loader and the libraries' constructors are never the program's own. */
#pragma once

#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdatomic.h>
#include <stddef.h>
#include <sys/types.h>

/* The library's own function, looked up once. */
#define NEXT(name)                                                           \
  ({                                                                         \
    static __typeof__(&(name)) real_;                                        \
    if (real_ == NULL) real_ = (__typeof__(&(name)))dlsym(RTLD_NEXT, #name); \
    real_;                                                                   \
  })

/* The third argument of open and openat, which only a call that may create a file passes. */
static mode_t mode_of(int flags, va_list args) {
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(args, int) : 0;
}

/* That argument, read in the stand-in for open or openat whose last named argument is flags. */
#define MODE_ARGUMENT(flags)                    \
  ({                                            \
    va_list args_;                              \
    va_start(args_, flags);                     \
    const mode_t mode_ = mode_of(flags, args_); \
    va_end(args_);                              \
    mode_;                                      \
  })

static atomic_int g_counting;

typedef int (*main_fn)(int, char**, char**);
static main_fn g_main;

static int counted_main(int argc, char** argv, char** envp) {
  atomic_store(&g_counting, 1);
  return g_main(argc, argv, envp);
}

int __libc_start_main(main_fn main, int argc, char** argv, void (*init)(void), void (*fini)(void),
                      void (*rtld_fini)(void), void* stack_end) {
  g_main = main;
  return NEXT(__libc_start_main)(counted_main, argc, argv, init, fini, rtld_fini, stack_end);
}
