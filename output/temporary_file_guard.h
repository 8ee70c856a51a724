#pragma once

#include <signal.h>

#include <cstddef>

// While it lives, SIGINT, SIGTERM, SIGHUP and SIGQUIT remove the watched temporary file
// before they end the run as they would have; a signal that was ignored when the guard
// began stays ignored. On destruction the file is removed unless it was released. One
// guard at a time.
class TemporaryFileGuard {
public:
    TemporaryFileGuard();
    ~TemporaryFileGuard();
    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

    // The file name in directory_fd to remove. Call it with the signals held back from
    // before the file is created, so that no signal finds a file that is not watched.
    void watch(int directory_fd, const char* name);
    // The file was renamed into place and must stay.
    void release();

    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

private:
    static constexpr std::size_t kSignalCount = sizeof kSignals / sizeof kSignals[0];
    struct sigaction previous_[kSignalCount] = {};
    bool handled_[kSignalCount] = {};
};
