#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "output/output_target.h"
#include "output/temporary_file_guard.h"
#include "output/temporary_name.h"
#include "output/unique_fd.h"

// The generated file on its way to its path: opened for the path, written in pieces, and
// made visible by commit. A regular file (new, existing, or behind symbolic links) is
// written into an unnamed file in its directory, which gets a name only when it is
// complete and closed, as the path itself where that names nothing yet and else under a
// temporary name that is then renamed over the path, so that a failed, interrupted
// or killed run leaves the path as it was and no temporary file (but for a SIGKILL
// between that name and the rename, which nothing can hold back). Where the file system
// has no unnamed files, a named temporary file is used, removed on failure and on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT. A replaced file keeps its permission bits except
// the set-id bits; a new one gets 0666 less the umask. A device or FIFO is written in
// place; the file that standard output or error is open on is written into that stream
// as it is, never replaced. Raises ConversionError on every failure.
class OutputFile {
public:
    // Raises ConversionError "Could not open file \"P\" for writing: <reason>.\n" when
    // path cannot be written.
    explicit OutputFile(const std::string& path);
    // Without a commit nothing of the file stays.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Raises ConversionError "Could not write file \"P\": <reason>".
    void write(std::string_view piece);
    // Closes the file and puts it in place; raises ConversionError as write does.
    void commit();

private:
    void open_unnamed_file();
    void open_named_temporary();
    // What link_unnamed_file returns where the system offers no way to name the file.
    static constexpr int kNoWayToName = -1;
    // Links the unnamed file into its directory as name: 0, the errno of the failure, or
    // kNoWayToName.
    int link_unnamed_file(const char* name) const;
    // Where the unnamed file cannot be named: its text copied into a named temporary file,
    // closed, which commit then renames as it does one written directly.
    void copy_into_named_temporary();
    [[noreturn]] void fail_to_write(int error) const;
    void restore_file_size_signal() const;

    std::string path_;
    OutputTarget target_;
    int write_fd_ = -1;            // where the pieces go
    UniqueFd owned_fd_;            // write_fd_ when this object opened it
    UniqueFd unnamed_;             // a second hold on the unnamed file, through which it is linked
    TemporaryName temporary_name_; // the temporary file's name, once it has one
    std::optional<TemporaryFileGuard> guard_;
    bool committed_ = false;
    bool ignores_file_size_signal_ = false; // SIGXFSZ was set to be ignored here
    void (*previous_file_size_handler_)(int) = nullptr;
};
