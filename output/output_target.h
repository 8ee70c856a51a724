#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

#include "output/unique_fd.h"

// The file that an output path names, as the kernel finds it: symbolic links are followed
// by the kernel, with its limit on loops and chains and its protection of links in shared
// sticky directories, and the name to replace is the one at the links' end that holds the
// file the kernel found. Everything is found from the path as given, never from an
// absolute name. A file replaced by someone else meanwhile is looked up afresh.
struct OutputTarget {
    enum class Kind {
        StandardStream, // the file that standard output or error is open on
        Device,         // an existing device or FIFO, written in place
        RegularFile,    // a regular file, new or existing, replaced whole
    };
    Kind kind = Kind::RegularFile;
    int stream = -1;        // StandardStream: STDOUT_FILENO or STDERR_FILENO
    UniqueFd directory;     // RegularFile: the directory that holds or will hold the file
    std::string name;       // RegularFile: the file's name in that directory
    bool exists = false;    // RegularFile: a file is there now, to be replaced
    mode_t permissions = 0; // RegularFile that exists: its permission bits, less set-id bits
};

// Finds where the text for path goes. Raises ConversionError with the text
// "Could not open file \"P\" for writing: <reason>.\n" when path cannot be written: a directory, a
// missing directory, a link loop or a link the kernel refuses to follow, an existing file
// the user may not write.
OutputTarget find_output_target(const std::string& path);

// Raises the ConversionError "Could not open file \"P\" for writing: <reason>.\n" for path,
// the reason being the system's text for error; without ": <reason>" when error is 0,
// where no call failed that could name one.
[[noreturn]] void fail_to_open(const std::string& path, int error);

// What a look at a path found, following its links: whether something is there, and
// its status.
struct PathLook {
    bool exists = false;
    struct stat status {};
};

// The look at path that this process took first. The output path is looked at once,
// before the banner is printed, and the questions below are answered from that look:
// so the stream the banner goes to and the stream the text goes to are decided alike,
// and the path is not looked at again for each question. Asked for another path, it
// looks at that one.
const PathLook& first_look_at(const std::string& path);

// The standard stream, STDOUT_FILENO or STDERR_FILENO, that is open on the file path
// names (the same device and inode, so also the same pipe); standard output first. -1
// when path names neither, or names nothing. Decided once, at the first look.
int standard_stream_named_by(const std::string& path);

// Whether output_path names the file that path names (the same device and inode, so
// also through hard and symbolic links).
bool output_is_file(const std::string& output_path, const std::string& path);
