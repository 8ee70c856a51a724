#pragma once

// Runs the built recmint as a user would, in a directory of the test's, and collects
// everything observable: exit status, standard output and error, peak memory.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "build_config.h"
#include "test_util.h"

namespace run_program {

// The banner that every run prints first, and the start of the help text that follows
// every conversion error.
inline const std::string kBanner = "recmint - converts DEC PDP11 MACRO11 listing file into C structs\n"
                                   "Target platform is Arduino, data marked with PROGMEM\n"
                                   "Contact: " RECMINT_CONTACT "\n";
inline const std::string kUsageStart = "recmint --help --macro11listing <inputfile>";

struct Result {
    int status = -1; // exit status, or -1 when the process was killed
    int signal = 0;  // the signal that ended it, if one did
    std::string out;
    std::string err;
    long peak_rss_kb = 0;
};

struct Options {
    std::filesystem::path directory = ".";
    std::function<void()> in_child; // runs in the child just before recmint starts
    // The program to run. Tests that preload a library need the dynamically linked copy,
    // since a static program ignores LD_PRELOAD.
    const char* binary = RECMINT_BINARY;
};

inline pid_t start(const std::vector<std::string>& args, const Options& options)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    if (chdir(options.directory.c_str()) != 0)
        _exit(126);
    const int out = open(".recmint.stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(".recmint.stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    setenv("SOURCE_DATE_EPOCH", "1766311200", 1);
    if (options.in_child)
        options.in_child();
    std::vector<char*> argv;
    std::string name = "recmint";
    argv.push_back(name.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(options.binary, argv.data());
    _exit(127);
}

inline Result finish(pid_t child, const Options& options)
{
    Result result;
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    result.peak_rss_kb = usage.ru_maxrss;
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    result.out = test_util::read_file(options.directory / ".recmint.stdout");
    result.err = test_util::read_file(options.directory / ".recmint.stderr");
    std::filesystem::remove(options.directory / ".recmint.stdout");
    std::filesystem::remove(options.directory / ".recmint.stderr");
    return result;
}

inline Result run(const std::vector<std::string>& args, const Options& options = {})
{
    return finish(start(args, options), options);
}

} // namespace run_program
