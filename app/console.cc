#include "app/console.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

void Console::begin()
{
    // Unbuffered, standard output never holds a text back behind one on standard error
    // (which is unbuffered already). Buffering can be chosen only before a stream is
    // first used, so only once per process.
    static const bool unbuffered = std::setvbuf(stdout, nullptr, _IONBF, 0) == 0;
    static_cast<void>(unbuffered);
    std::signal(SIGPIPE, SIG_IGN);
}

void Console::report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = std::vfprintf(report_stream_, format, args);
    va_end(args);
    if (report_stream_ == stdout && (written < 0 || std::ferror(stdout)) && standard_output_error_ == 0)
        standard_output_error_ = errno != 0 ? errno : EIO;
}

void Console::write_to_standard_output(std::string_view text)
{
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
