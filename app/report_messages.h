#pragma once

#include <string>

#include "codegen/c_identifier.h"
#include "codegen/c_source_writer.h"
#include "image/listing_report.h"
#include "image/papertape_report.h"

// The texts, from the message table, of what the loaders and the writer found, in the
// order they are printed: a loader's reason for failing (without a line end), or the
// warnings of an input that loaded. Empty when there is nothing to say.
std::string listing_report_text(const std::string& path, const ListingReport& report);
std::string tape_report_text(const std::string& path, const TapeReport& report);
std::string mis_sized_block_text(const MisSizedBlock& block);
std::string write_plan_text(const WritePlan& plan);
// Why -cid refuses identifier, by its verdict (not kUsable).
std::string refused_identifier_text(const std::string& identifier, IdentifierVerdict verdict);
