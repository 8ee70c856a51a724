/*
 * Builds the option table for both the early scan for the output file and the real scan, so that
 * the two read a command line alike. Each resets its parser first and calls this before
 * parse_first. The long names and argument names must match the strings those scans ask for:
 * parse_command_line passes over an option it does not recognize without a message.
 */
#include "app/converter_options.h"

#include "cmdline/option_parser.h"

void define_converter_options(OptionParser& parser)
{
    parser.define_option("?", "help", "", "", "", "Print help.", "", "", "", "");
    parser.define_option("ml", "macro11listing", "inputfile", "", "", "MACRO11 listing input", "serial.lst",
                         "generates C structs for serial.lst", "", "");
    parser.define_option("pt", "papertape", "inputfile", "", "",
                         "\"DEC Standard Absolute Paper Tape\" file format input", "DEC-11-AJPB-PB.ptap",
                         "generates C structs for the Papertape BASIC", "", "");
    parser.define_option("cs", "csourcefile", "outputfile", "", "", "Name of the resulting C-source file",
                         "pdp11data.inc", "generates C structs in stub, to be #included by application", "",
                         "");
    parser.define_option("cid", "crecordlistidentifier", "identifier", "", "",
                         "Name for the main record list of produced C-structs", "basicCode",
                         "generates Pdp11DataRecordList basicCode = {  0001000,  3, &record1, &records,...}",
                         "", "");
    // The address stays text here; take_entry_address later turns 1000 into 512 and keeps start as
    // a label.
    parser.define_option("ea", "entryaddress", "address", "", "",
                         "MACRO11-label or octal address to mark as execution start address", "start",
                         "Specify this label in MACRO11 file, must be numerical for papertape", "", "");
}
