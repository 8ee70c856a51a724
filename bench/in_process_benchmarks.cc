// In-process timing of the loaders and the writer, through the functions the program
// itself calls. The whole-process comparison with other tools is run_benchmark.py's.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

#include "bench/benchmark_inputs.h"
#include "codegen/code_image.h"

namespace {

// The two loaders, as the program calls them.
using Loader = bool (*)(MemoryImage&, const std::string&, SymbolTable*);

bool load_listing(MemoryImage& memory, const std::string& path, SymbolTable* symbols)
{
    return memory.load_macro11_listing(path, symbols).loaded();
}

bool load_tape(MemoryImage& memory, const std::string& path, SymbolTable* symbols)
{
    return memory.load_papertape(path, symbols).loaded();
}

// Loads the file into a cleared image on every iteration.
void load(benchmark::State& state, Loader loader, const std::string& path)
{
    const auto image = std::make_unique<CodeImage>();
    for (auto _ : state) {
        image->clear();
        const bool loaded = loader(image->memory, path, &image->symbols);
        benchmark::DoNotOptimize(loaded);
        if (!loaded) {
            state.SkipWithError("the input did not load");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

// Writes the C file of a loaded tape on every iteration: to a regular file, which is
// replaced whole each time, or to a device, which is written directly.
void write_c_source(benchmark::State& state, const std::string& tape, const std::string& output)
{
    const auto image = std::make_unique<CodeImage>();
    if (!image->memory.load_papertape(tape, &image->symbols).loaded()) {
        state.SkipWithError("the tape did not load");
        return;
    }
    for (auto _ : state)
        image->write_c_source(output, "recmint -pt tape -cs output -cid pdp11DataRecords");
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    const BenchmarkInputs inputs;
    benchmark::RegisterBenchmark("load_papertape/full_range", load, load_tape, inputs.full_range_tape());
    benchmark::RegisterBenchmark("load_papertape/every_other_word", load, load_tape, inputs.every_other_word_tape());
    for (const char* layout : BenchmarkInputs::kListingLayouts)
        benchmark::RegisterBenchmark((std::string("load_macro11_listing/") + layout).c_str(), load, load_listing,
                                     inputs.listing(layout));
    const std::pair<std::string, std::string> outputs[] = {{"file", inputs.output()}, {"dev_null", "/dev/null"}};
    const std::pair<std::string, std::string> tapes[] = {{"full_range", inputs.full_range_tape()},
                                                         {"every_other_word", inputs.every_other_word_tape()}};
    for (const auto& [tape_name, tape] : tapes)
        for (const auto& [output_name, output] : outputs)
            benchmark::RegisterBenchmark(("write_c_source/" + tape_name + "/" + output_name).c_str(), write_c_source,
                                         tape, output);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
