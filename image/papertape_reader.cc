#include "image/papertape_reader.h"

#include <algorithm>

#include "image/memory_image.h"
#include "image/symbol_table.h"

bool PapertapeReader::feed(std::uint8_t byte)
{
    ++offset_;
    if (state_ != TapeState::SeekStart && state_ != TapeState::ExpectZero) {
        sum_ = static_cast<std::uint8_t>(sum_ + byte);
        ++bytes_in_block_;
    }

    switch (state_) {
    case TapeState::SeekStart:
        if (byte == kTapeStartByte) {
            block_start_ = offset_ - 1;
            sum_ = byte;
            bytes_in_block_ = 1;
            state_ = TapeState::ExpectZero;
        }
        break;
    case TapeState::ExpectZero:
        // A nonzero byte here is dropped, not taken as a new start byte: 001 001 000 is
        // no block.
        if (byte == 0) {
            bytes_in_block_ = 2;
            state_ = TapeState::CountLow;
        } else {
            state_ = TapeState::SeekStart;
        }
        break;
    case TapeState::CountLow:
        byte_count_ = byte;
        state_ = TapeState::CountHigh;
        break;
    case TapeState::CountHigh:
        byte_count_ |= static_cast<unsigned>(byte) << 8;
        state_ = TapeState::AddressLow;
        break;
    case TapeState::AddressLow:
        address_ = byte;
        state_ = TapeState::AddressHigh;
        break;
    case TapeState::AddressHigh:
        address_ |= static_cast<long>(byte) << 8;
        load_address_ = address_;
        state_ = finish_header();
        break;
    case TapeState::Data:
        image_.store_byte(address_, byte);
        ++address_;
        if (bytes_in_block_ == byte_count_)
            state_ = TapeState::Checksum;
        break;
    case TapeState::Checksum:
        // Of a data block or an end block alike.
        if (sum_ != 0)
            return false;
        blocks_.note(block_start_, byte_count_, load_address_);
        state_ = TapeState::SeekStart;
        break;
    }
    return true;
}

bool PapertapeReader::feed(std::span<const std::uint8_t> bytes)
{
    while (!bytes.empty()) {
        if (state_ == TapeState::Data) {
            // As many of the block's data bytes as there are, at once.
            const std::size_t run = std::min<std::size_t>(bytes.size(), byte_count_ - bytes_in_block_);
            take_data(bytes.first(run));
            bytes = bytes.subspan(run);
            continue;
        }
        if (!feed(bytes.front()))
            return false;
        bytes = bytes.subspan(1);
    }
    return true;
}

void PapertapeReader::take_data(std::span<const std::uint8_t> data)
{
    // Summed in a wider local, which the stores cannot alias, so that the loop is tight.
    unsigned sum = sum_;
    for (const std::uint8_t byte : data)
        sum += byte;
    sum_ = static_cast<std::uint8_t>(sum);
    image_.store_bytes(address_, data);
    address_ += static_cast<long>(data.size());
    offset_ += data.size();
    bytes_in_block_ += static_cast<unsigned>(data.size());
    if (bytes_in_block_ == byte_count_)
        state_ = TapeState::Checksum;
}

TapeReport::Error PapertapeReader::end_of_tape(TapeReport& report) const
{
    // A start byte as the tape's last byte may be a stray byte between blocks: no cut.
    if (state_ != TapeState::SeekStart && state_ != TapeState::ExpectZero) {
        report.cut_block_offset = block_start_;
        return TapeReport::Error::kEndsInsideBlock;
    }
    return saw_mis_sized_block_ ? TapeReport::Error::kMisSizedBlock : TapeReport::Error::kNone;
}

TapeState PapertapeReader::finish_header()
{
    if (byte_count_ < kTapeHeaderBytes) {
        // The rest of the block is searched for a start byte like bytes between blocks.
        if (mis_sized_)
            mis_sized_(MisSizedBlock{address_, byte_count_, offset_});
        saw_mis_sized_block_ = true;
        return TapeState::SeekStart;
    }
    if (byte_count_ == kTapeHeaderBytes) {
        // An end block, recorded before its checksum byte arrives. Clearing first lets a
        // later end block replace "entry", which insert never overwrites. The address is
        // kept as it is; 1 means "no entry" to the driver.
        if (symbols_ != nullptr) {
            symbols_->clear();
            symbols_->insert(kTapeEntryLabel, static_cast<std::int32_t>(address_));
        }
        return TapeState::Checksum;
    }
    return TapeState::Data;
}
