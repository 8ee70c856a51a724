#include "codegen/c_source_writer.h"

#include "codegen/c_source_text.h"
#include "codegen/code_image.h"
#include "codegen/generation_time.h"
#include "output/output_file.h"

WritePlan plan_c_source(const CodeImage& image)
{
    // The target loads only the first 56 KiB; the driver says so rather than drop words
    // silently.
    return {generation_time(), count_words_beyond_writer_limit(image)};
}

void write_planned_c_source(const CodeImage& image, const WritePlan& plan, const std::string& output_path,
                            const std::string& command_line_echo)
{
    OutputFile file(output_path);
    write_c_source_text(image, output_path, command_line_echo, plan.generated_at,
                        [&file](std::string_view piece) { file.write(piece); });
    file.commit();
}

void CodeImage::write_c_source(const std::string& output_path, const std::string& command_line_echo) const
{
    write_planned_c_source(*this, plan_c_source(*this), output_path, command_line_echo);
}
