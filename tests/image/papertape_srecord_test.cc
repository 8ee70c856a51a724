// Cross-checks the tape loader against srecord's reader of the same format
// (srec_cat -dec_binary) on random tapes.
//
// The random tapes keep to what both readers define alike. Left out, because srecord
// rejects or reads them its own way:
// - bytes other than nulls between blocks (srecord takes any byte as the start of a
//   block and fails), and so also a stray 001 before a block;
// - a tape that ends right after a block's start byte (srecord fails; the loader takes
//   the byte for a stray one between blocks);
// - anything after the first end block (srecord stops there; the loader reads on and
//   takes the last end block's address).
// Tapes with a wrong checksum (of a data or an end block), a mis-sized block or a block
// cut short are compared by their verdict only: srecord keeps nothing of them, while the
// loader keeps what it stored before it failed.
// Overlapping blocks are kept: with -multiple srecord, like the loader, keeps the byte
// written last.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include "image/memory_image.h"
#include "image/symbol_table.h"
#include "tests/image/image_compare.h"
#include "tests/image/tape_builder.h"
#include "tests/test_util.h"

namespace {

using namespace tape_builder;

constexpr int kTapeCount = 150;

// Draws from the generator without the library's distributions, whose results differ
// between standard libraries, so that a seed gives the same tapes everywhere.
class Draw {
public:
    explicit Draw(std::uint32_t seed) : engine_(seed) {}
    unsigned below(unsigned bound) { return static_cast<unsigned>(engine_() % bound); }
    bool one_in(unsigned n) { return below(n) == 0; }

private:
    std::mt19937 engine_;
};

// At most one flaw per tape, in one of its blocks, which both readers must reject.
enum class Flaw { None, BadChecksum, MisSized, Cut };
constexpr int kFlawKinds = 4;

struct RandomTape {
    Bytes bytes;
    Flaw flaw = Flaw::None;
};

// One to eight data blocks, most often followed by an end block, and in a third of the
// tapes a flaw in one of these blocks, the end block included.
RandomTape random_tape(Draw& draw)
{
    RandomTape tape;
    tape.bytes = nulls(draw.below(20));
    const unsigned data_blocks = 1 + draw.below(8);
    const unsigned blocks = data_blocks + (draw.one_in(5) ? 0 : 1);
    const Flaw flaw = draw.one_in(3) ? static_cast<Flaw>(1 + draw.below(kFlawKinds - 1)) : Flaw::None;
    const unsigned flawed_block = draw.below(blocks);
    for (unsigned n = 0; n < blocks; ++n) {
        const Flaw here = n == flawed_block ? flaw : Flaw::None;
        if (here == Flaw::MisSized)
            tape.bytes = cat({tape.bytes, header(draw.below(6), draw.below(0200000)), nulls(draw.below(4))});
        Bytes data;
        if (n < data_blocks) {
            const unsigned length = draw.one_in(40) ? 1 + draw.below(65529) : 1 + draw.below(200);
            data.resize(length);
            for (std::uint8_t& byte : data)
                byte = static_cast<std::uint8_t>(draw.below(256));
        }
        // Some blocks close to the top of the 16-bit range, so that they run past it.
        const unsigned address = draw.one_in(6) ? 0177777 - draw.below(64) : draw.below(0200000);
        const std::uint8_t checksum_error =
            here == Flaw::BadChecksum ? static_cast<std::uint8_t>(1 + draw.below(255)) : 0;
        const Bytes next = block(address, data, checksum_error);
        if (here == Flaw::Cut) {
            // Keeps from the block's first two bytes up to all but its checksum byte.
            tape.bytes = cat({tape.bytes, first(next, 2 + draw.below(static_cast<unsigned>(next.size()) - 2))});
            tape.flaw = flaw;
            return tape;
        }
        tape.bytes = cat({tape.bytes, next, nulls(draw.below(4))});
    }
    tape.flaw = flaw;
    tape.bytes = cat({tape.bytes, nulls(draw.below(20))});
    return tape;
}

struct SrecordImage {
    std::unique_ptr<MemoryImage> image = std::make_unique<MemoryImage>();
    std::optional<long> start_address;
};

unsigned hex_byte(const std::string& line, std::size_t at) { return std::stoul(line.substr(at, 2), nullptr, 16); }

// Reads srec_cat's Motorola output: S1 to S3 data records go into the image byte by
// byte, an S7 to S9 record gives the start address.
SrecordImage read_motorola(const std::string& path)
{
    SrecordImage result;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.size() < 4 || line[0] != 'S')
            continue;
        const char type = line[1];
        const std::size_t address_bytes = (type == '1' || type == '9')   ? 2
                                          : (type == '2' || type == '8') ? 3
                                          : (type == '3' || type == '7') ? 4
                                                                         : 0;
        if (address_bytes == 0)
            continue;
        const std::size_t count = hex_byte(line, 2); // address, data and checksum bytes
        long address = 0;
        for (std::size_t i = 0; i < address_bytes; ++i)
            address = address << 8 | hex_byte(line, 4 + 2 * i);
        if (type >= '7') {
            result.start_address = address;
            continue;
        }
        for (std::size_t i = address_bytes; i + 1 < count; ++i)
            result.image->store_byte(address++, static_cast<std::uint8_t>(hex_byte(line, 4 + 2 * i)));
    }
    return result;
}

TEST(PapertapeSrecord, RandomTapesReadAlike)
{
    RECMINT_REQUIRE_TOOL("srec_cat");
    test_util::TempDir dir;
    const std::string tape_path = (dir / "tape.bin").string();
    const std::string out_path = (dir / "tape.srec").string();
    const std::string command = "srec_cat '" + tape_path + "' -dec_binary -multiple -o '" + out_path +
                                "' -motorola 2>'" + (dir / "srec_cat.err").string() + "'";
    Draw draw(20240611);
    int tapes_with[kFlawKinds] = {};
    for (int n = 0; n < kTapeCount; ++n) {
        SCOPED_TRACE("tape " + std::to_string(n));
        const RandomTape tape = random_tape(draw);
        write_tape(tape_path, tape.bytes);

        auto image = std::make_unique<MemoryImage>();
        SymbolTable symbols;
        const bool loaded = image->load_papertape(tape_path, &symbols).loaded();
        const int status = test_util::run_shell(command);

        ++tapes_with[static_cast<int>(tape.flaw)];
        ASSERT_EQ(loaded, tape.flaw == Flaw::None);
        if (tape.flaw != Flaw::None) {
            EXPECT_NE(status, 0) << "srecord accepted a tape the loader rejects";
            continue;
        }
        ASSERT_EQ(status, 0) << test_util::read_file(dir / "srec_cat.err");
        const SrecordImage srecord = read_motorola(out_path);
        ASSERT_EQ(symbols.exists("entry"), srecord.start_address.has_value());
        if (srecord.start_address) {
            EXPECT_EQ(symbols.get("entry"), *srecord.start_address);
        }
        ASSERT_EQ(image_compare::first_difference(*image, *srecord.image), -1);
    }
    // The generator must really produce every kind, and mostly good tapes.
    for (int kind = 0; kind < kFlawKinds; ++kind)
        EXPECT_GT(tapes_with[kind], 0) << "flaw " << kind;
    EXPECT_GT(tapes_with[0], kTapeCount / 2);
}

} // namespace
