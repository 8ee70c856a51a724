#pragma once

class OptionParser;

// Defines recmint's six options on the parser, in the order the help text lists them.
void define_converter_options(OptionParser& parser);
