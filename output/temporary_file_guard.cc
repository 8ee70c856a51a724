#include "output/temporary_file_guard.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// What the handler removes, kept where a signal handler can reach it.
volatile sig_atomic_t pending_directory = -1;
char pending_name[256];

void remove_pending_file()
{
    if (pending_directory >= 0 && pending_name[0] != '\0')
        unlinkat(pending_directory, pending_name, 0);
}

extern "C" void remove_temporary_and_die(int signal_number)
{
    remove_pending_file();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

} // namespace

TemporaryFileGuard::TemporaryFileGuard()
{
    struct sigaction handler {};
    handler.sa_handler = remove_temporary_and_die;
    sigemptyset(&handler.sa_mask);
    for (std::size_t i = 0; i < kSignalCount; ++i) {
        sigaction(kSignals[i], nullptr, &previous_[i]);
        // nohup and background jobs ignore some signals; those must not end the run now.
        if (previous_[i].sa_handler == SIG_IGN)
            continue;
        handled_[i] = sigaction(kSignals[i], &handler, nullptr) == 0;
    }
}

TemporaryFileGuard::~TemporaryFileGuard()
{
    // The file goes before the handlers do, so no signal can leave it behind.
    remove_pending_file();
    pending_name[0] = '\0';
    pending_directory = -1;
    for (std::size_t i = 0; i < kSignalCount; ++i)
        if (handled_[i])
            sigaction(kSignals[i], &previous_[i], nullptr);
}

void TemporaryFileGuard::watch(int directory_fd, const char* name)
{
    const std::size_t length = strnlen(name, sizeof pending_name - 1);
    std::memcpy(pending_name, name, length);
    pending_name[length] = '\0';
    pending_directory = directory_fd;
}

void TemporaryFileGuard::release()
{
    pending_name[0] = '\0';
    pending_directory = -1;
}
