#include "tests/image/reference/pdp11_operands.h"

#include <algorithm>
#include <array>
#include <cstdint>

// Frozen copy of the listing scanner as it stood before the one-pass rewrite, kept only
// to compare the two.
namespace reference {

namespace {

constexpr unsigned kProgramCounter = 7;
constexpr unsigned kFirstFloatingOperate = 0170100; // 170000-170077 take no operand

// What a 6-bit operand field (mode in bits 5-3, register in bits 2-0) puts behind the
// instruction.
enum class OperandWord { none, plain, pc_relative };

constexpr OperandWord operand_word(unsigned field)
{
    const unsigned mode = (field >> 3) & 07;
    const unsigned reg = field & 07;
    const bool indexed = mode == 6 || mode == 7;                             // X(R), @X(R)
    const bool pc_immediate = (mode == 2 || mode == 3) && reg == kProgramCounter; // #X, @#X
    if (indexed)
        return reg == kProgramCounter ? OperandWord::pc_relative : OperandWord::plain;
    return pc_immediate ? OperandWord::plain : OperandWord::none;
}

// Instructions whose one operand stands in bits 5-0.
struct WordRange {
    unsigned first;
    unsigned last;
};
constexpr WordRange kOneOperandInstructions[] = {
    {0000100, 0000177},              // JMP
    {0000300, 0000377},              // SWAB
    {0004000, 0004777},              // JSR
    {0005000, 0006377},              // CLR ... ASL
    {0006500, 0006777},              // MFPI, MTPI, SXT
    {0007000, 0007077},              // CSM
    {0007200, 0007377},              // TSTSET, WRTLCK
    {0070000, 0074777},              // MUL, DIV, ASH, ASHC, XOR
    {0105000, 0106777},              // CLRB ... ASLB, MTPS, MFPD, MTPD, MFPS
    {kFirstFloatingOperate, 0177777}, // floating point
};

// Each range holds whole blocks of 0100 words, the words of one operand field.
constexpr unsigned kBlockWords = 0100;
constexpr unsigned kBlocks = 0200000 / kBlockWords;
static_assert(std::ranges::all_of(kOneOperandInstructions, [](WordRange range) {
    return range.first % kBlockWords == 0 && (range.last + 1) % kBlockWords == 0;
}));

constexpr std::array<bool, kBlocks> kOneOperandBlocks = [] {
    std::array<bool, kBlocks> blocks{};
    for (const WordRange range : kOneOperandInstructions)
        for (unsigned block = range.first / kBlockWords; block <= range.last / kBlockWords; ++block)
            blocks[block] = true;
    return blocks;
}();

constexpr std::array<OperandWord, 0100> kOperandWords = [] {
    std::array<OperandWord, 0100> words{};
    for (unsigned field = 0; field < words.size(); ++field)
        words[field] = operand_word(field);
    return words;
}();

constexpr void add_operand(OperandWords& words, OperandWord word)
{
    words.pc_relative |= static_cast<unsigned>(word == OperandWord::pc_relative) << words.count;
    words.count += word != OperandWord::none;
}

// What the instructions of a block put behind them apart from their last operand field,
// the same for all the words of the block: nothing at all, or the last field's word behind
// no source word, behind a plain one or behind a PC-relative one.
enum BlockKind : std::uint8_t {
    kNoOperandWords,
    kLastFieldOnly,
    kBehindPlainSource,
    kBehindPcRelativeSource,
    kKindsOfBlocks,
};

constexpr std::array<BlockKind, kBlocks> kBlockKinds = [] {
    std::array<BlockKind, kBlocks> kinds{};
    for (unsigned block = 0; block < kBlocks; ++block) {
        const unsigned opcode = (block >> 6) & 07;
        const bool two_operands = opcode >= 1 && opcode <= 6; // MOV ... ADD, their byte forms, SUB
        const OperandWord source = two_operands ? kOperandWords[block & 077] : OperandWord::none;
        kinds[block] = source == OperandWord::plain                 ? kBehindPlainSource
                       : source == OperandWord::pc_relative         ? kBehindPcRelativeSource
                       : two_operands || kOneOperandBlocks[block] ? kLastFieldOnly
                                                                  : kNoOperandWords;
    }
    return kinds;
}();

// The decoded words of each kind of block and each last field's word: the count of
// extension words in bits 0-1, which of them are PC-relative in bits 2-3.
constexpr unsigned kPcRelativeShift = 2;
static_assert(OperandWords::kMaxWords < (1 << kPcRelativeShift));
constexpr unsigned kFieldWords = 3; // none, plain, pc_relative
constexpr std::array<std::uint8_t, kKindsOfBlocks * kFieldWords> kDecoded = [] {
    std::array<std::uint8_t, kKindsOfBlocks * kFieldWords> decoded{};
    for (unsigned kind = 0; kind < kKindsOfBlocks; ++kind) {
        for (unsigned last = 0; last < kFieldWords; ++last) {
            OperandWords words;
            if (kind == kBehindPlainSource)
                add_operand(words, OperandWord::plain);
            if (kind == kBehindPcRelativeSource)
                add_operand(words, OperandWord::pc_relative);
            if (kind != kNoOperandWords)
                add_operand(words, static_cast<OperandWord>(last));
            decoded[kind * kFieldWords + last] =
                static_cast<std::uint8_t>(words.count | words.pc_relative << kPcRelativeShift);
        }
    }
    return decoded;
}();
static_assert(static_cast<unsigned>(OperandWord::pc_relative) == kFieldWords - 1);

// Every instruction word decoded so once, when the program is compiled: one lookup per
// instruction of a listing, and no branch on the word, which is random data to the
// processor. (A plain array: filling it takes fewer steps of the compiler's constant
// evaluation, which clang limits, than a std::array does.)
struct DecodedWords {
    std::uint8_t of[0200000];
};
constexpr DecodedWords kDecodedWords = [] {
    DecodedWords decoded{};
    for (unsigned block = 0; block < kBlocks; ++block) {
        const unsigned kind = kBlockKinds[block] * kFieldWords;
        for (unsigned field = 0; field < kBlockWords; ++field)
            decoded.of[block * kBlockWords + field] = kDecoded[kind + static_cast<unsigned>(kOperandWords[field])];
    }
    return decoded;
}();

} // namespace

OperandWords operand_words(std::uint16_t instruction)
{
    const unsigned decoded = kDecodedWords.of[instruction];
    OperandWords words;
    words.count = static_cast<int>(decoded & ((1u << kPcRelativeShift) - 1));
    words.pc_relative = decoded >> kPcRelativeShift;
    return words;
}

} // namespace reference
