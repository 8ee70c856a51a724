/* Loaded into recmint with LD_PRELOAD, it makes linkat refuse what a kernel before 6.10
   refuses a process that may not search every directory: a descriptor linked with
   AT_EMPTY_PATH fails with ENOENT. With NO_DESCRIPTOR_LINKS_NO_PROC set, a link through
   /proc fails with ENOENT too, as where /proc is not mounted. When
   NO_DESCRIPTOR_LINKS_MARK names a file, each refusal appends a line to it: "descriptor"
   or "proc". */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*linkat_function)(int, const char*, int, const char*, int);

static int refuse(const char* what)
{
    const char* mark = getenv("NO_DESCRIPTOR_LINKS_MARK");
    if (mark != NULL) {
        const int fd = open(mark, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, what, strlen(what)) < 0 || write(fd, "\n", 1) < 0) {
                /* the mark only shows that a refusal happened */
            }
            close(fd);
        }
    }
    errno = ENOENT;
    return -1;
}

int linkat(int old_directory, const char* old_path, int new_directory, const char* new_path, int flags)
{
    if (flags & AT_EMPTY_PATH)
        return refuse("descriptor");
    if (getenv("NO_DESCRIPTOR_LINKS_NO_PROC") != NULL && strncmp(old_path, "/proc/", 6) == 0)
        return refuse("proc");
    /* POSIX promises that the symbol's address converts to the function; ISO C does not
       let a cast say so. */
    void* const symbol = dlsym(RTLD_NEXT, "linkat");
    linkat_function real;
    memcpy(&real, &symbol, sizeof real);
    return real(old_directory, old_path, new_directory, new_path, flags);
}
