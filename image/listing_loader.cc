#include <cstdio>
#include <memory>

#include "image/listing_pipeline.h"
#include "image/listing_reader.h"
#include "image/memory_image.h"
#include "image/symbol_table.h"

namespace {

// The load succeeds, but what the listing cannot tell for sure is not kept quiet. Each
// warning has its text for one word and for several.
void print_warnings(const std::string& path, const ListingReader& reader)
{
    const char* const name = path.c_str();
    if (const auto words = static_cast<unsigned>(reader.overwritten_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s stores %u word over earlier values, the first at %06lo "
                                  "(several program sections or a location set back)\n"
                                : "WARNING: Listing %s stores %u words over earlier values, the first at %06lo "
                                  "(several program sections or a location set back)\n",
                     name, words, static_cast<unsigned long>(reader.first_overwritten_address()));
    if (const auto words = static_cast<unsigned>(reader.linker_marked_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s holds %u word marked G or C, whose value only the linker knows\n"
                                : "WARNING: Listing %s holds %u words marked G or C, whose values only the linker "
                                  "knows\n",
                     name, words);
    if (const auto words = static_cast<unsigned>(reader.relocatable_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s holds %u relocatable word (marked '), whose value is right "
                                  "only if its section is linked at 0\n"
                                : "WARNING: Listing %s holds %u relocatable words (marked '), whose values are right "
                                  "only if their section is linked at 0\n",
                     name, words);
    if (const auto words = static_cast<unsigned>(reader.lacking_operand_words()); words != 0)
        std::fprintf(stderr,
                     words == 1 ? "WARNING: Listing %s lacks %u operand word of its instructions; list it with "
                                  "binary extensions (.LIST BEX)\n"
                                : "WARNING: Listing %s lacks %u operand words of its instructions; list it with "
                                  "binary extensions (.LIST BEX)\n",
                     name, words);
}

} // namespace

bool MemoryImage::load_macro11_listing(const std::string& path, SymbolTable* symbols)
{
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "r"), &std::fclose);
    if (file == nullptr) {
        std::fprintf(stderr, "ERROR: Error opening file %s", path.c_str());
        return false;
    }
    if (symbols != nullptr)
        symbols->clear();

    ListingReader reader(*this, symbols);
    bool read = false;
    {
        ListingPipeline pipeline(file.get(), reader, ListingPipeline::workers_for(file.get()));
        read = pipeline.run();
    }
    if (!read) {
        std::fprintf(stderr, "ERROR: Error reading file %s", path.c_str());
        return false;
    }

    print_warnings(path, reader);
    return true;
}
