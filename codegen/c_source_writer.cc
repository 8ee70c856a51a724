/*
 * Produces the generated C file in a fixed order: the time for its header is settled first, words
 * beyond the loadable range are reported on standard error, and the text then streams piece by
 * piece into the output file.
 */
#include <cstdio>

#include "codegen/c_source_text.h"
#include "codegen/code_image.h"
#include "codegen/generation_time.h"
#include "output/output_file.h"

void CodeImage::write_c_source(const std::string& output_path,
                               const std::string& command_line_echo) const
{
    const std::tm generated_at = generation_time();

    // The target loads only the first 56 KiB; say so rather than drop words silently.
    if (const unsigned left_out = count_words_beyond_writer_limit(*this); left_out != 0)
        std::fprintf(stderr,
                     left_out == 1
                         ? "WARNING: %u word at 0160000 and above is not written, only the first 56k are loaded\n"
                         : "WARNING: %u words at 0160000 and above are not written, only the first 56k are loaded\n",
                     left_out);

    OutputFile file(output_path);
    write_c_source_text(*this, output_path, command_line_echo, generated_at,
                        [&file](std::string_view piece) { file.write(piece); });
    // Reached only when every piece was written: an exception from the text or from a write leaves
    // the function before this call.
    file.commit();
}
