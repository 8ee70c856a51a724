#include "output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "common/conversion_error.h"
#include "output/signal_block.h"

namespace {

[[noreturn]] void fail_to_open(const std::string& path)
{
    throw ConversionError("Could not open file \"" + path + "\" for writing.\n");
}

bool same_file(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The absolute path of the file open on fd, as the kernel names it; empty when the kernel
// cannot say (no /proc).
std::string kernel_path_of(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string path(PATH_MAX, '\0');
    const ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size() || path.front() != '/')
        return {};
    path.resize(static_cast<std::size_t>(length));
    return path;
}

// Opens the directory part of path (the current one when it has none) and keeps the last
// part as the name; a path that ends in a slash has no name.
void open_directory_of(const std::string& path, OutputTarget& target)
{
    const std::filesystem::path parts(path);
    const std::string directory = parts.has_parent_path() ? parts.parent_path().string() : ".";
    target.name = parts.filename().string();
    target.directory.reset(open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Fills in the directory and name of the regular file open on fd (info is its status).
// The kernel's name for it is checked against the file itself, so that a name that
// changed meanwhile, or one the kernel marks as deleted, is not taken.
void locate(int fd, const struct stat& info, const std::string& path, OutputTarget& target)
{
    std::string real = kernel_path_of(fd);
    if (real.empty()) {
        // Without /proc the C library finds the name; the kernel has already followed the
        // links to this file, and the check below makes sure that the name leads to it.
        const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
        if (resolved == nullptr)
            fail_to_open(path);
        real = resolved.get();
    }
    open_directory_of(real, target);
    struct stat named {};
    if (!target.directory || target.name.empty() ||
        fstatat(target.directory.get(), target.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(named, info))
        fail_to_open(path);
}

OutputTarget existing_file(int fd, const struct stat& info, const std::string& path)
{
    OutputTarget target;
    if (S_ISDIR(info.st_mode))
        fail_to_open(path);
    if (!S_ISREG(info.st_mode)) {
        target.kind = OutputTarget::Kind::Device;
        return target;
    }
    locate(fd, info, path, target);
    // A file the user may not write stays as it is, as it would with a plain open.
    if (faccessat(target.directory.get(), target.name.c_str(), W_OK, 0) != 0)
        fail_to_open(path);
    target.exists = true;
    target.permissions = info.st_mode & 07777;
    return target;
}

// A symbolic link to a file that does not exist yet. An open that creates the file
// follows the link as the kernel allows and shows where the file goes; the empty file it
// makes is removed at once, with every signal held back so that none can leave it behind.
OutputTarget behind_dangling_link(const std::string& path)
{
    const SignalBlock hold_signals;
    const UniqueFd probe(open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    struct stat info {};
    if (!probe || fstat(probe.get(), &info) != 0)
        fail_to_open(path);
    if (!S_ISREG(info.st_mode) || info.st_size != 0)
        return existing_file(probe.get(), info, path); // made by someone else meanwhile
    OutputTarget target;
    locate(probe.get(), info, path, target);
    unlinkat(target.directory.get(), target.name.c_str(), 0);
    return target;
}

// A path that names nothing yet: the new file goes into its directory, as the kernel
// finds that directory.
OutputTarget new_file(const std::string& path)
{
    OutputTarget target;
    open_directory_of(path, target);
    if (!target.directory || target.name.empty())
        fail_to_open(path);
    return target;
}

} // namespace

int standard_stream_named_by(const std::string& path)
{
    struct stat named {};
    if (path.empty() || stat(path.c_str(), &named) != 0)
        return -1;
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open_file {};
        if (fstat(stream, &open_file) == 0 && same_file(open_file, named))
            return stream;
    }
    return -1;
}

OutputTarget find_output_target(const std::string& path)
{
    if (const int stream = standard_stream_named_by(path); stream >= 0) {
        OutputTarget target;
        target.kind = OutputTarget::Kind::StandardStream;
        target.stream = stream;
        return target;
    }

    const UniqueFd file(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (file) {
        struct stat info {};
        if (fstat(file.get(), &info) != 0)
            fail_to_open(path);
        return existing_file(file.get(), info, path);
    }
    // A loop, a refused link, a missing or unreadable directory: the kernel said no.
    if (errno != ENOENT)
        fail_to_open(path);
    struct stat link {};
    if (lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
        return behind_dangling_link(path);
    return new_file(path);
}
