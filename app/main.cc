/*
 * Hands the command line to one ConverterApp and returns its status.
 */
#include "app/converter_app.h"

int main(int argc, char** argv)
{
    ConverterApp app;
    return app.run(argc, argv);
}
