#include "output/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "common/conversion_error.h"
#include "output/signal_block.h"
#include "output/temporary_file_guard.h"

namespace {

// How many temporary names are tried before a clash counts as a failure.
constexpr int kNameAttempts = 100;

// Whether the file-size limit is finite: only then can a write raise SIGXFSZ.
bool file_size_is_limited()
{
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY;
}

std::string proc_path_of(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The errors of a file system or kernel without unnamed files.
bool unnamed_files_unsupported(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

// Writes every byte to fd, waiting where the descriptor was left non-blocking; returns 0
// or the errno of the failure.
int write_all(int fd, std::string_view piece)
{
    while (!piece.empty()) {
        const ssize_t written = ::write(fd, piece.data(), piece.size());
        if (written >= 0) {
            piece.remove_prefix(static_cast<std::size_t>(written));
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, -1);
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

} // namespace

OutputFile::OutputFile(const std::string& path) : path_(path), target_(find_output_target(path))
{
    // Beyond the file-size limit a write fails with EFBIG instead of killing the process.
    if (file_size_is_limited()) {
        ignores_file_size_signal_ = true;
        previous_file_size_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    }
    try {
        switch (target_.kind) {
        case OutputTarget::Kind::StandardStream:
            // What the program printed on the stream so far comes first.
            std::fflush(target_.stream == STDOUT_FILENO ? stdout : stderr);
            write_fd_ = target_.stream;
            break;
        case OutputTarget::Kind::Device:
            owned_fd_.reset(open(path.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC));
            if (!owned_fd_)
                fail_to_open(path, errno);
            write_fd_ = owned_fd_.get();
            break;
        case OutputTarget::Kind::RegularFile:
            open_unnamed_file();
            if (!owned_fd_)
                open_named_temporary();
            write_fd_ = owned_fd_.get();
            if (target_.exists && fchmod(write_fd_, target_.permissions) != 0)
                fail_to_write(errno);
            break;
        }
    } catch (...) {
        restore_file_size_signal();
        throw;
    }
}

OutputFile::~OutputFile()
{
    // An unnamed file vanishes with its descriptors; the guard removes a named one.
    owned_fd_.reset();
    unnamed_.reset();
    if (committed_ && guard_)
        guard_->release();
    guard_.reset();
    restore_file_size_signal();
}

void OutputFile::restore_file_size_signal() const
{
    if (ignores_file_size_signal_)
        std::signal(SIGXFSZ, previous_file_size_handler_);
}

void OutputFile::open_unnamed_file()
{
    // Mode 0666 less the umask: what a newly created file gets. Readable too, so that
    // where it cannot be named its text can still be copied.
    owned_fd_.reset(openat(target_.directory.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
    if (!owned_fd_) {
        if (!unnamed_files_unsupported(errno))
            fail_to_open(path_, errno);
        return;
    }
    // A second hold on the file, through which it is named once the descriptor for
    // writing has been closed and that close has reported any error.
    unnamed_.reset(fcntl(owned_fd_.get(), F_DUPFD_CLOEXEC, 0));
    if (!unnamed_)
        owned_fd_.reset();
}

int OutputFile::link_unnamed_file(const char* name) const
{
    const int directory = target_.directory.get();
    if (linkat(unnamed_.get(), "", directory, name, AT_EMPTY_PATH) == 0)
        return 0;
    // Before Linux 6.10 only a process that may search every directory links a
    // descriptor itself; others link it through /proc.
    if (errno != ENOENT && errno != EPERM)
        return errno;
    if (linkat(AT_FDCWD, proc_path_of(unnamed_.get()).c_str(), directory, name, AT_SYMLINK_FOLLOW) == 0)
        return 0;
    return errno == ENOENT ? kNoWayToName : errno;
}

void OutputFile::copy_into_named_temporary()
{
    open_named_temporary();
    if (target_.exists && fchmod(owned_fd_.get(), target_.permissions) != 0)
        fail_to_write(errno);
    char buffer[64 * 1024];
    for (off_t offset = 0;;) {
        const ssize_t got = pread(unnamed_.get(), buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail_to_write(errno);
        if (got == 0)
            break;
        if (const int error = write_all(owned_fd_.get(), std::string_view(buffer, static_cast<std::size_t>(got))))
            fail_to_write(error);
        offset += got;
    }
    unnamed_.reset();
    if (const int error = owned_fd_.release_and_close(); error != 0)
        fail_to_write(error);
}

void OutputFile::open_named_temporary()
{
    guard_.emplace();
    const SignalBlock hold_signals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    int error = 0;
    for (int attempt = 0; attempt < kNameAttempts && !owned_fd_; ++attempt) {
        temporary_name_ = next_temporary_name();
        owned_fd_.reset(
            openat(target_.directory.get(), temporary_name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        error = owned_fd_ ? 0 : errno;
        if (error != 0 && error != EEXIST)
            break;
    }
    if (!owned_fd_)
        fail_to_open(path_, error);
    guard_->watch(target_.directory.get(), temporary_name_.c_str());
}

void OutputFile::fail_to_write(int error) const
{
    throw ConversionError("Could not write file \"" + path_ + "\": " + std::strerror(error));
}

void OutputFile::write(std::string_view piece)
{
    if (const int error = write_all(write_fd_, piece); error != 0)
        fail_to_write(error);
}

void OutputFile::commit()
{
    if (target_.kind == OutputTarget::Kind::StandardStream) {
        committed_ = true;
        return;
    }
    write_fd_ = -1;
    if (const int error = owned_fd_.release_and_close(); error != 0)
        fail_to_write(error);
    if (target_.kind == OutputTarget::Kind::Device) {
        committed_ = true;
        return;
    }

    const int directory = target_.directory.get();
    if (unnamed_) {
        // A path that names nothing yet gets the complete file straight away, with no
        // temporary name. Where another run put a file there meanwhile, the link fails with
        // EEXIST, and the file replaces that one as it would any earlier file; so it does
        // after any other failure but the lack of a way to name the file, which copies it.
        int error = target_.exists ? EEXIST : link_unnamed_file(target_.name.c_str());
        if (error == 0) {
            unnamed_.reset();
            committed_ = true;
            return;
        }
        if (error != kNoWayToName) {
            error = EEXIST;
            // From its first name to its last the file is complete; no signal that can be
            // held back may end the run between the two and leave the temporary name behind.
            const SignalBlock hold_signals;
            for (int attempt = 0; attempt < kNameAttempts && error == EEXIST; ++attempt) {
                temporary_name_ = next_temporary_name();
                error = link_unnamed_file(temporary_name_.c_str());
            }
            if (error == 0 && renameat(directory, temporary_name_.c_str(), directory, target_.name.c_str()) != 0) {
                error = errno;
                unlinkat(directory, temporary_name_.c_str(), 0);
                fail_to_write(error);
            }
        }
        if (error == kNoWayToName)
            // Without /proc, and not allowed to link the descriptor itself.
            copy_into_named_temporary();
        else if (error != 0)
            fail_to_write(error);
    }
    if (!unnamed_ && renameat(directory, temporary_name_.c_str(), directory, target_.name.c_str()) != 0)
        fail_to_write(errno);
    committed_ = true;
}
