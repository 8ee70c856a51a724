#include "app/output_prescan.h"

#include <unistd.h>

#include <string>

#include "app/converter_options.h"
#include "cmdline/option_parser.h"
#include "output/output_target.h"

bool output_is_standard_output(int argc, const char* const* argv)
{
    OptionParser scan;
    scan.reset();
    define_converter_options(scan);
    std::string output_path;
    for (std::int32_t result = scan.parse_first(argc, argv); result == OptionParser::kSucceeded;
         result = scan.parse_next()) {
        std::string value;
        if (scan.is_option("csourcefile") && scan.get_argument("outputfile", value) == OptionParser::kSucceeded)
            output_path = value;
    }
    return standard_stream_named_by(output_path) == STDOUT_FILENO;
}
