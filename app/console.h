#pragma once

#include <cstdio>
#include <string_view>

// recmint's two console streams. Both write each text at once, so that "2>&1" keeps the
// order in which the texts were written. The banner and the success line go to standard
// output, or to standard error when standard output carries the generated file itself.
// A failed write to standard output does not end the run; it is reported at the end.
class Console {
public:
    // Sets the streams up; called before anything is printed. SIGPIPE is ignored from
    // here on, so that a closed pipe is a failed write instead of the end of the run.
    void begin();
    // Sends the banner and the success line to standard error from now on.
    void report_on_standard_error() { report_stream_ = stderr; }

    // Prints the banner or a success line, as it is: with no format to expand, the run
    // that writes nothing else never pulls in the C library's formatter.
    void report(std::string_view text);
    // Writes text to standard output as it is (the help block of an option after a scan
    // error), taking note of a failed write.
    void write_to_standard_output(std::string_view text);
    // The exit status for a run that would end with status: 1 after saying
    // "recmint: write error on standard output: <reason>" on standard error when a write
    // to standard output failed, else status.
    int finish(int status);

private:
    std::FILE* report_stream_ = stdout;
    int standard_output_error_ = 0; // errno of the first failed write, 0 while none
};
