// Runs one command and prints its exit status, its wall-clock time in nanoseconds and its
// peak resident memory in KiB, on one line:
//
//     measure_run STDERR_FILE PROGRAM [ARGUMENT...]
//
// The command's standard output goes to /dev/null and its standard error to STDERR_FILE.
// The benchmark script runs every timed command through this small program instead of
// starting it itself: on Linux a process's peak resident memory counts the memory of the
// process it was forked from and of the image it replaced by exec, so a command started
// by the Python interpreter would show the interpreter's size instead of its own.
// Forked from this program, a command starts from a few hundred KiB.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kUsageStatus = 2;
constexpr int kExecFailedStatus = 127;
constexpr int kSignalStatusBase = 128;

long long nanoseconds_between(const timespec& start, const timespec& end)
{
    constexpr long long kNanosecondsPerSecond = 1000000000LL;
    return (end.tv_sec - start.tv_sec) * kNanosecondsPerSecond + (end.tv_nsec - start.tv_nsec);
}

// In the child: sends standard output to /dev/null and standard error to stderr_path,
// then replaces the process by the command. Returns only when that failed.
void exec_command(const char* stderr_path, char** command)
{
    const int null_fd = open("/dev/null", O_WRONLY);
    const int err_fd = open(stderr_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (null_fd < 0 || err_fd < 0 || dup2(null_fd, STDOUT_FILENO) < 0 || dup2(err_fd, STDERR_FILENO) < 0)
        return;
    close(null_fd);
    close(err_fd);
    execv(command[0], command);
    std::fprintf(stderr, "measure_run: cannot run %s: %s\n", command[0], std::strerror(errno));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: measure_run STDERR_FILE PROGRAM [ARGUMENT...]\n");
        return kUsageStatus;
    }
    timespec start{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    const pid_t child = fork();
    if (child < 0) {
        std::fprintf(stderr, "measure_run: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (child == 0) {
        exec_command(argv[1], argv + 2);
        _exit(kExecFailedStatus);
    }
    int wait_status = 0;
    rusage usage{};
    while (wait4(child, &wait_status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "measure_run: wait4: %s\n", std::strerror(errno));
            return 1;
        }
    }
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &end);

    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kSignalStatusBase + WTERMSIG(wait_status);
    std::printf("%d %lld %ld\n", status, nanoseconds_between(start, end), usage.ru_maxrss);
    return 0;
}
