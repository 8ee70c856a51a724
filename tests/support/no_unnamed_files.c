/* Loaded into recmint with LD_PRELOAD, it makes every file system look like one without
   unnamed temporary files (O_TMPFILE fails with EOPNOTSUPP), so that the tests reach the
   named temporary file that recmint falls back to there. When NO_UNNAMED_FILES_MARK names
   a file, that file is created at the first refusal, to show that one happened. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

typedef int (*openat_function)(int, const char*, int, ...);

static int refuse_or_open(int directory, const char* path, int flags, mode_t mode)
{
    /* POSIX promises that the symbol's address converts to the function; ISO C does not
       let a cast say so. */
    void* const symbol = dlsym(RTLD_NEXT, "openat");
    openat_function real;
    memcpy(&real, &symbol, sizeof real);
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        const char* mark = getenv("NO_UNNAMED_FILES_MARK");
        if (mark != NULL)
            close(real(AT_FDCWD, mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        errno = EOPNOTSUPP;
        return -1;
    }
    return real(directory, path, flags, mode);
}

static mode_t mode_argument(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
}

int openat(int directory, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = mode_argument(flags, arguments);
    va_end(arguments);
    return refuse_or_open(directory, path, flags, mode);
}

/* The large-file name of the same function, on systems where it has one. */
int openat64(int directory, const char* path, int flags, ...) __attribute__((alias("openat")));
