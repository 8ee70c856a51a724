#pragma once

#include <unistd.h>

#include <cerrno>

// A file descriptor that is closed when its owner goes. release_and_close reports the
// result of close, for the one descriptor whose close errors matter.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }

    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

    // Closes the descriptor; returns 0 or the errno of a failed close. An interrupted
    // close has still closed the descriptor on Linux and counts as done.
    int release_and_close()
    {
        const int fd = fd_;
        fd_ = -1;
        if (fd >= 0 && close(fd) != 0 && errno != EINTR)
            return errno;
        return 0;
    }

private:
    int fd_ = -1;
};
