"""Makes the benchmark's inputs: paper tapes and MACRO-11 listings, from a seeded generator.

Every input is made afresh from the seed, so two runs with the same seed time the same
bytes. Tapes are in the absolute-loader block format (a leader of null bytes, data
blocks, an end block that names the transfer address, a trailer); each tape comes with
its raw data bytes, the same bytes without the block format, for `xxd -i`. Listings are
one program, written as users write them (listing_program.py), in each of the three
layouts recmint reads (listing_layouts.py), at each size asked for.
"""

import random
import sys
from dataclasses import dataclass

import listing_layouts

DEFAULT_SEED = 20240611

# Tape layout.
LEADER_BYTES = 64
BLOCK_START = bytes([0o001, 0o000])
TRANSFER_ADDRESS = 0o001000

# Words at this address and above are left out of the generated file, so no input
# puts any there: the benchmark times the conversion, not the warning.
WRITER_LIMIT = 0o160000



@dataclass(frozen=True)
class Tape:
    tape: bytes  # the tape in the block format
    data: bytes  # its data bytes in the order the blocks hold them


def tape_block(address, data):
    """One block: 001 000, byte count and address (low byte first), data, checksum."""
    count = 6 + len(data)
    body = BLOCK_START + bytes([count & 0o377, count >> 8, address & 0o377, address >> 8]) + data
    return body + bytes([-sum(body) & 0o377])


def tape_of_blocks(blocks):
    """A tape of (address, data) blocks, then the end block, between null leader and trailer."""
    tape = bytearray(LEADER_BYTES)
    data = bytearray()
    for address, block_data in blocks:
        assert address + len(block_data) <= WRITER_LIMIT
        tape += tape_block(address, block_data)
        data += block_data
    tape += tape_block(TRANSFER_ADDRESS, b"")
    tape += bytes(LEADER_BYTES)
    return Tape(bytes(tape), bytes(data))


def full_range_tape(rng, end=WRITER_LIMIT, block_bytes=128):
    """Every byte from 0 up to end, in blocks of block_bytes."""
    return tape_of_blocks((address, rng.randbytes(block_bytes))
                          for address in range(0, end, block_bytes))


def small_blocks_tape(rng, block_count):
    """block_count blocks of one to four words each from 001000 on, with a one-word gap
    after every 50th block, so that the file holds many records too."""
    def blocks():
        address = TRANSFER_ADDRESS
        for n in range(block_count):
            data = rng.randbytes(2 * rng.randint(1, 4))
            yield address, data
            address += len(data) + (2 if n % 50 == 49 else 0)
    return tape_of_blocks(blocks())


def every_other_word_tape(rng, record_count):
    """One-word blocks at 0, 4, 8, ...: every word a record of its own."""
    return tape_of_blocks((4 * n, rng.randbytes(2)) for n in range(record_count))


@dataclass(frozen=True)
class Listing:
    layout: str  # its name in listing_layouts.LAYOUTS
    title: str  # the layout as the tables name it
    nominal_size: int  # the size asked for; the file holds a little less
    path: str
    size: int
    lines: int


def write_listings(rng, directory, sizes):
    """Writes one program in each layout at each of the sizes (in bytes) into directory."""
    listings = [listing_layouts.SizedListing(name, size, f"{directory}/{name}_{size}.lst")
                for name in listing_layouts.LAYOUTS for size in sizes]
    listing_layouts.write_listings(rng, listings)
    return [Listing(listing.layout.name, listing.layout.title, listing.size, listing.path, listing.written,
                    listing.lines) for listing in listings]


def seeded(seed, name):
    """A generator of its own for each input, so that inputs do not depend on each other."""
    return random.Random(f"{seed}:{name}")


def main():
    """bench_inputs.py DIR SIZE: writes the listings of SIZE bytes, made as the benchmark
    makes them, into DIR as wide_SIZE.lst, teletype_SIZE.lst and cross_SIZE.lst."""
    directory, size = sys.argv[1], int(sys.argv[2])
    write_listings(seeded(DEFAULT_SEED, "listing"), directory, [size])


if __name__ == "__main__":
    main()
