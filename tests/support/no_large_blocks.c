/* Loaded into recmint with LD_PRELOAD, it refuses every calloc of 128 KiB or more, as a
   system out of memory would: the memory image is the one block recmint takes that way,
   so the tests see how recmint ends when its memory is refused. */
#define _GNU_SOURCE
#include <errno.h>
#include <stddef.h>

enum { kLargestBlock = 128 * 1024 - 1 };

/* glibc's own calloc, which the one below stands in front of. */
extern void* __libc_calloc(size_t count, size_t size);

void* calloc(size_t count, size_t size)
{
    if (size != 0 && count > kLargestBlock / size) {
        errno = ENOMEM;
        return NULL;
    }
    return __libc_calloc(count, size);
}
