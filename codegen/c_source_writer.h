#pragma once

#include <cstddef>
#include <ctime>
#include <string>

class CodeImage;

// What is settled before the generated file is written: the time its header shows, and
// what it leaves out of the loaded program, which the driver warns of before any error
// the write itself raises.
struct WritePlan {
    std::tm generated_at{};
    std::size_t words_beyond_limit = 0; // loaded words at the writer limit and above
};

// Raises ConversionError when SOURCE_DATE_EPOCH is set but no time.
WritePlan plan_c_source(const CodeImage& image);

// Writes the C source file of the plan; see CodeImage::write_c_source, which plans and
// writes in one step.
void write_planned_c_source(const CodeImage& image, const WritePlan& plan, const std::string& output_path,
                            const std::string& command_line_echo);
