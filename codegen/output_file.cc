#include "codegen/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <iterator>
#include <random>

#include "codegen/conversion_error.h"

namespace {

[[noreturn]] void fail_to_open(const std::string& path)
{
    throw ConversionError("Could not open file \"" + path + "\" for writing.\n");
}

[[noreturn]] void fail_to_write(const std::string& path, int error)
{
    throw ConversionError("Could not write file \"" + path + "\": " + std::strerror(error));
}

std::string directory_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_name_of(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows symbolic links to the file they name, so that the file is replaced and the
// link stays. Stops at the first name that does not exist (a new file is created there).
std::string resolve_links(std::string path)
{
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length <= 0)
            return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : directory_of(path) + "/" + target;
    }
    return path;
}

constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// The temporary file's name, kept where a signal handler can reach it.
char pending_temporary[PATH_MAX + 64];

extern "C" void remove_temporary_and_die(int signal_number)
{
    if (pending_temporary[0] != '\0')
        unlink(pending_temporary);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

// Holds back the fatal signals while it lives, so that a temporary file is never created
// without a handler that knows its name.
class FatalSignalBlock {
public:
    FatalSignalBlock()
    {
        sigset_t block;
        sigemptyset(&block);
        for (int signal_number : kFatalSignals)
            sigaddset(&block, signal_number);
        sigprocmask(SIG_BLOCK, &block, &previous_);
    }
    ~FatalSignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    FatalSignalBlock(const FatalSignalBlock&) = delete;
    FatalSignalBlock& operator=(const FatalSignalBlock&) = delete;

private:
    sigset_t previous_{};
};

// While it lives, an interrupted or terminated run removes the temporary file, and an
// exceeded file-size limit shows up as a failed write instead of killing the process.
class TemporaryFileGuard {
public:
    TemporaryFileGuard()
    {
        for (std::size_t i = 0; i < kSignals; ++i)
            previous_[i] = std::signal(kFatalSignals[i], remove_temporary_and_die);
        previous_file_size_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    ~TemporaryFileGuard()
    {
        // The file goes before the handlers do, so no signal can leave it behind.
        if (!committed_ && pending_temporary[0] != '\0')
            unlink(pending_temporary);
        pending_temporary[0] = '\0';
        for (std::size_t i = 0; i < kSignals; ++i)
            std::signal(kFatalSignals[i], previous_[i]);
        std::signal(SIGXFSZ, previous_file_size_);
    }
    void watch(const std::string& path)
    {
        const std::size_t length = path.copy(pending_temporary, sizeof pending_temporary - 1);
        pending_temporary[length] = '\0';
    }
    void commit() { committed_ = true; }

    TemporaryFileGuard(const TemporaryFileGuard&) = delete;
    TemporaryFileGuard& operator=(const TemporaryFileGuard&) = delete;

private:
    static constexpr std::size_t kSignals = std::size(kFatalSignals);
    void (*previous_[kSignals])(int) = {};
    void (*previous_file_size_)(int) = nullptr;
    bool committed_ = false;
};

// Writes every byte to fd; returns 0 or the errno of the failure.
int write_all(int fd, const std::string& content)
{
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return 0;
}

void write_directly(const std::string& path, const std::string& content)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        fail_to_open(path);
    const int error = write_all(fd, content);
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        fail_to_write(path, errno);
    if (error != 0)
        fail_to_write(path, error);
}

int create_temporary(const std::string& target, std::string& temporary_path)
{
    std::random_device seed;
    std::mt19937 generator(seed());
    const std::string stem = directory_of(target) + "/." + base_name_of(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary_path = stem + std::to_string(generator() % 1000000000u) + ".tmp";
        // Mode 0666 less the umask: what a newly created file gets.
        const int fd = open(temporary_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

void write_by_rename(const std::string& path, const std::string& content)
{
    const std::string target = resolve_links(path);
    struct stat existing {};
    const bool replaces = stat(target.c_str(), &existing) == 0;
    // A file the user may not write stays as it is, as it would with a plain open.
    if (replaces && access(target.c_str(), W_OK) != 0)
        fail_to_open(path);

    TemporaryFileGuard guard;
    std::string temporary_path;
    int fd = -1;
    {
        const FatalSignalBlock hold_signals;
        fd = create_temporary(target, temporary_path);
        if (fd >= 0)
            guard.watch(temporary_path);
    }
    if (fd < 0)
        fail_to_open(path);

    int error = 0;
    if (replaces && fchmod(fd, existing.st_mode & 07777) != 0)
        error = errno;
    if (error == 0)
        error = write_all(fd, content);
    if (error == 0 && fsync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && rename(temporary_path.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0)
        fail_to_write(path, error);
    guard.commit();
}

} // namespace

void write_file_whole(const std::string& path, const std::string& content)
{
    struct stat existing {};
    if (stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode))
        write_directly(path, content);
    else
        write_by_rename(path, content);
}
