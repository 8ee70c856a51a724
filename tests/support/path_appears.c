/* Loaded into recmint with LD_PRELOAD, it plays another run that creates the output file
   at the last moment: a link to a name that is not a temporary one (".recmint-...")
   first creates a file of that name, holding "another run's file", and then links as
   asked, which fails with EEXIST. When PATH_APPEARS_MARK names a file, each such link
   appends "appeared" and a line feed to it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*linkat_function)(int, const char*, int, const char*, int);

/* Appends text to the file at path, when it can; the file only shows what happened. */
static void append(const char* path, const char* text, size_t length)
{
    const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    if (write(fd, text, length) < 0) {
        /* nothing more to do */
    }
    close(fd);
}

int linkat(int old_directory, const char* old_path, int new_directory, const char* new_path, int flags)
{
    if (strncmp(new_path, ".recmint-", 9) != 0) {
        static const char kText[] = "another run's file\n";
        const int fd = openat(new_directory, new_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (write(fd, kText, sizeof kText - 1) < 0) {
                /* the file's presence is what matters */
            }
            close(fd);
        }
        const char* mark = getenv("PATH_APPEARS_MARK");
        if (mark != NULL)
            append(mark, "appeared\n", 9);
    }
    /* POSIX promises that the symbol's address converts to the function; ISO C does not
       let a cast say so. */
    void* const symbol = dlsym(RTLD_NEXT, "linkat");
    linkat_function real;
    memcpy(&real, &symbol, sizeof real);
    return real(old_directory, old_path, new_directory, new_path, flags);
}
