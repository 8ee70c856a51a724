#include "app/console.h"

#include <cerrno>
#include <csignal>
#include <cstring>

void Console::begin()
{
    // Unbuffered, standard output never holds a text back behind one on standard error
    // (which is unbuffered already). Buffering can be chosen only before a stream is
    // first used, so only once per process: a flag with a constant start value, not a
    // guarded static, whose guard would be one more page of code to load at every start.
    static bool buffering_chosen = false;
    if (!buffering_chosen) {
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        buffering_chosen = true;
    }
    std::signal(SIGPIPE, SIG_IGN);
}

void Console::report(std::string_view text)
{
    errno = 0; // a short write that names no cause is reported as EIO
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), report_stream_);
    if (report_stream_ == stdout && (written != text.size() || std::ferror(stdout)) && standard_output_error_ == 0)
        standard_output_error_ = errno != 0 ? errno : EIO;
}

void Console::write_to_standard_output(std::string_view text)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() && standard_output_error_ == 0)
        standard_output_error_ = errno != 0 ? errno : EIO;
}

int Console::finish(int status)
{
    if (std::fflush(stdout) != 0 && standard_output_error_ == 0)
        standard_output_error_ = errno;
    if (std::ferror(stdout) && standard_output_error_ == 0)
        standard_output_error_ = errno != 0 ? errno : EIO;
    if (standard_output_error_ == 0)
        return status;
    std::fprintf(stderr, "recmint: write error on standard output: %s\n", std::strerror(standard_output_error_));
    return 1;
}
