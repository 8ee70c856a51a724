#include "output/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <optional>

#include "common/conversion_error.h"
#include "output/file_location.h"
#include "output/signal_block.h"

void fail_to_open(const std::string& path, int error)
{
    const std::string reason = error != 0 ? std::string(": ") + std::strerror(error) : std::string();
    throw ConversionError("Could not open file \"" + path + "\" for writing" + reason + ".\n");
}

namespace {

// How often the path is looked up afresh when its file is replaced meanwhile, as when
// several builds write it at once: each lookup takes microseconds, so losing that race
// this often in a row does not happen.
constexpr int kLookups = 1000;

OutputTarget regular_file_at(FileLocation location, bool exists, const struct stat& status)
{
    OutputTarget target;
    target.directory = std::move(location.directory);
    target.name = std::move(location.name);
    target.exists = exists;
    // The set-user-id and set-group-id bits go, as a write by anyone but root drops them:
    // a new text is no program that someone chose to run with other rights.
    if (exists)
        target.permissions = status.st_mode & 07777 & ~mode_t{S_ISUID | S_ISGID};
    return target;
}

// The target for an existing file whose status is given. A file the user may not write
// stays as it is, as it would with a plain open. Empty when the file went meanwhile, as
// the empty file another writer makes to find where its links lead does.
std::optional<OutputTarget> existing_file(FileLocation location, const struct stat& status, const std::string& path)
{
    if (S_ISDIR(status.st_mode))
        fail_to_open(path, EISDIR);
    if (!S_ISREG(status.st_mode)) {
        OutputTarget target;
        target.kind = OutputTarget::Kind::Device;
        return target;
    }
    if (faccessat(location.directory.get(), location.name.c_str(), W_OK, 0) != 0) {
        if (errno == ENOENT)
            return std::nullopt;
        fail_to_open(path, errno);
    }
    return regular_file_at(std::move(location), true, status);
}

// Where the links of path lead to the file the kernel opened as probe: found by reading
// the links again, or else by the kernel's absolute name for it.
std::optional<FileLocation> find_probe(const std::string& path, int probe, const struct stat& status)
{
    if (auto end = follow_links(path); end && end->exists && same_file(end->status, status))
        return std::move(end->location);
    char name[PATH_MAX];
    const std::string link = "/proc/self/fd/" + std::to_string(probe);
    const ssize_t length = readlink(link.c_str(), name, sizeof name);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof name || name[0] != '/')
        return std::nullopt;
    auto location = location_of(AT_FDCWD, std::string(name, static_cast<std::size_t>(length)));
    struct stat named {};
    if (!location || fstatat(location->directory.get(), location->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        !same_file(named, status))
        return std::nullopt;
    return location;
}

// A symbolic link to a file that does not exist yet. An open that creates the file
// follows the links as the kernel allows and shows where the file goes; the empty file it
// makes is removed at once, on every way out, with every signal that can be held back
// held back, so that none leaves it behind. Empty when the file was made by someone else
// meanwhile: the path is then looked up again.
std::optional<OutputTarget> behind_dangling_link(const std::string& path)
{
    const SignalBlock hold_signals;
    const UniqueFd probe(open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
    if (!probe)
        fail_to_open(path, errno);
    struct stat status {};
    if (fstat(probe.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size != 0)
        return std::nullopt;
    std::optional<FileLocation> location = find_probe(path, probe.get(), status);
    if (!location) {
        // Another writer renamed its file over the probe: the probe is gone, and the
        // file now exists.
        if (fstat(probe.get(), &status) == 0 && status.st_nlink == 0)
            return std::nullopt;
        fail_to_open(path, 0); // the links changed twice under us, and the kernel cannot name the file
    }
    unlinkat(location->directory.get(), location->name.c_str(), 0);
    return regular_file_at(std::move(*location), false, status);
}

// One lookup of path. Empty when its file was replaced between two of its steps.
std::optional<OutputTarget> look_up(const std::string& path)
{
    std::optional<LinkEnd> end = follow_links(path);
    if (!end)
        fail_to_open(path, errno);
    // No link: the name in its directory is the one to replace, whatever file it holds
    // by the time recmint renames over it.
    if (end->links_followed == 0) {
        if (!end->exists)
            return regular_file_at(std::move(end->location), false, end->status);
        return existing_file(std::move(end->location), end->status, path);
    }
    // Links: the kernel follows them, with its limits and its protection of links in
    // sticky directories, and the file it finds must be the one at the links' end.
    const UniqueFd file(open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!file) {
        // A loop, a refused link, a missing or unreadable directory: the kernel said no.
        if (errno != ENOENT)
            fail_to_open(path, errno);
        if (end->exists)
            return std::nullopt;
        return behind_dangling_link(path);
    }
    struct stat status {};
    if (fstat(file.get(), &status) != 0)
        fail_to_open(path, errno);
    // A device or FIFO is written where the kernel finds it, through the path.
    if (S_ISREG(status.st_mode) && (!end->exists || !same_file(end->status, status)))
        return std::nullopt;
    return existing_file(std::move(end->location), status, path);
}

} // namespace

namespace {

// The first look, and the standard stream it names once that has been asked.
struct FirstLook {
    std::string path;
    PathLook look;
    std::optional<int> stream;
};

FirstLook& first_look(const std::string& path)
{
    static std::optional<FirstLook> first;
    if (!first || first->path != path) {
        first.emplace();
        first->path = path;
        first->look.exists = !path.empty() && stat(path.c_str(), &first->look.status) == 0;
    }
    return *first;
}

} // namespace

const PathLook& first_look_at(const std::string& path) { return first_look(path).look; }

int standard_stream_named_by(const std::string& path)
{
    FirstLook& first = first_look(path);
    if (first.stream)
        return *first.stream;
    first.stream = -1;
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat open_file {};
        if (first.look.exists && fstat(stream, &open_file) == 0 && same_file(open_file, first.look.status)) {
            first.stream = stream;
            break;
        }
    }
    return *first.stream;
}

bool output_is_file(const std::string& output_path, const std::string& path)
{
    const PathLook& output = first_look_at(output_path);
    struct stat other {};
    return output.exists && stat(path.c_str(), &other) == 0 && same_file(output.status, other);
}

OutputTarget find_output_target(const std::string& path)
{
    if (const int stream = standard_stream_named_by(path); stream >= 0) {
        OutputTarget target;
        target.kind = OutputTarget::Kind::StandardStream;
        target.stream = stream;
        return target;
    }
    for (int lookup = 0; lookup < kLookups; ++lookup)
        if (std::optional<OutputTarget> target = look_up(path))
            return std::move(*target);
    fail_to_open(path, 0); // replaced under us at every lookup: no call failed
}
