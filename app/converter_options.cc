#include "app/converter_options.h"

#include "app/conversion.h"
#include "cmdline/option_parser.h"

void define_converter_options(OptionParser& parser)
{
    // Help, one option per kind of input, and the three below: the list is made once at
    // its size, and every start takes no more of the heap than it needs.
    parser.options.reserve(parser.options.size() + 4 + input_kind_count());
    parser.define_option("?", "help", "", "", "", "Print help.", "", "", "", "");
    // One option per kind of input, in the order of the kinds.
    for (std::size_t kind = 0; kind < input_kind_count(); ++kind) {
        const InputOption& input = input_option(kind);
        parser.define_option(input.short_name, input.long_name, input.argument, "", "", input.info,
                             input.example_argument, input.example_info, "", "");
    }
    parser.define_option("cs", "csourcefile", "outputfile", "", "", "Name of the resulting C-source file",
                         "pdp11data.inc", "generates C structs in stub, to be #included by application", "", "");
    parser.define_option("cid", "crecordlistidentifier", "identifier", "", "",
                         "Name for the main record list of produced C-structs", "basicCode",
                         "generates Pdp11DataRecordList basicCode = {  0001000,  3, &record1, &records,...}", "", "");
    parser.define_option("ea", "entryaddress", "address", "", "",
                         "MACRO11-label or octal address to mark as execution start address", "start",
                         "Specify this label in MACRO11 file, must be numerical for papertape", "", "");
}
