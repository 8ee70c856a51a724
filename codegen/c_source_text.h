#pragma once

#include <cstddef>
#include <ctime>
#include <string>

#include "codegen/text_piece_writer.h"
#include "common/pdp11_format.h"

class CodeImage;

// The largest record written: avr-gcc refuses objects above 32,767 bytes, so longer
// blocks are split into records of this many words.
constexpr unsigned kMaxRecordWords = 8192;

// Makes the whole text of the generated C file and hands it to sink in pieces of
// TextPieceWriter::kPieceBytes as it goes, so that the memory it takes does not grow
// with the text. generated_at is the time shown in the header, already broken down in
// the zone it is to be shown in.
void write_c_source_text(const CodeImage& image, const std::string& output_path, const std::string& command_line_echo,
                         const std::tm& generated_at, const TextPieceWriter::Sink& sink);

// Number of loaded words at kWriterLimit and above, which the file leaves out.
std::size_t count_words_beyond_writer_limit(const CodeImage& image);
