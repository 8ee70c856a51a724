"""Makes the benchmark's inputs: paper tapes and MACRO-11 listings, from a seeded generator.

Every input is made afresh from the seed, so two runs with the same seed time the same
bytes. Tapes are in the absolute-loader block format (a leader of null bytes, data
blocks, an end block that names the transfer address, a trailer); each tape comes with
its raw data bytes, the same bytes without the block format, for `xxd -i`. Listings are
in DEC MACRO-11's wide layout, laid out with tabs, and every line is a code line: no
page headers, no table of contents, no symbol table.
"""

import random
from dataclasses import dataclass

# Tape layout.
LEADER_BYTES = 64
BLOCK_START = bytes([0o001, 0o000])
TRANSFER_ADDRESS = 0o001000

# Words at this address and above are left out of the generated file, so no input
# puts any there: the benchmark times the conversion, not the warning.
WRITER_LIMIT = 0o160000

# Listing layout: the program is assembled at 001000 and, when it reaches the writer's
# limit, set back there with `.=`, as a long listing of overlays would.
LISTING_ORIGIN = 0o001000
LINES_PER_LABEL = 7
FIELDS_PER_LINE = 3
MAX_STATEMENT_BYTES = 16  # more than any statement below stores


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


# Comment words of the listing's source lines.
COMMENT_WORDS = (
    "GET", "NEXT", "CHARACTER", "FROM", "BUFFER", "WAIT", "FOR", "READY", "SEND", "IT",
    "TO", "CONSOLE", "COUNT", "DOWN", "LOOP", "UNTIL", "DONE", "SAVE", "RESTORE", "REGISTERS",
    "POINTER", "TABLE", "ENTRY", "CLEAR", "FLAG", "SET", "UP", "STACK", "RETURN", "CALLER",
    "CHECK", "LIMIT", "ADDRESS", "OF", "THE", "LINE", "TERMINATOR", "END", "BYTE", "WORD",
)
LABEL_FIRST = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
LABEL_REST = LABEL_FIRST + "0123456789"


class ListingWriter:
    """Writes the lines of a listing with a given number of code lines, a label on the
    first statement at or after every seventh line."""

    def __init__(self, rng, code_lines):
        self.rng = rng
        self.code_lines = code_lines
        self.lines_written = 0
        self.source_line = 0
        self.address = LISTING_ORIGIN
        self.labels = []  # in the order they are defined
        self.label_names = set()

    def lines(self):
        while self.lines_written < self.code_lines:
            if self.address + MAX_STATEMENT_BYTES > WRITER_LIMIT:
                yield from self.emit(self.location_line(LISTING_ORIGIN))
                continue
            label = None
            if self.lines_written >= LINES_PER_LABEL * len(self.labels):
                label = self.new_label()
            yield from self.emit(self.statement(label))
        assert self.lines_written == self.code_lines

    def emit(self, lines):
        self.lines_written += len(lines)
        return lines

    def new_label(self):
        while True:
            name = self.rng.choice(LABEL_FIRST) + "".join(
                self.rng.choices(LABEL_REST, k=self.rng.randint(2, 5)))
            if name not in self.label_names:
                self.label_names.add(name)
                self.labels.append(name)
                return name

    def recent_label(self):
        return self.labels[-self.rng.randint(1, min(8, len(self.labels)))] if self.labels else "START"

    def comment(self):
        if self.rng.random() < 0.08:
            return ""
        return "\t; " + " ".join(self.rng.choices(COMMENT_WORDS, k=self.rng.randint(2, 5)))

    def location_line(self, address):
        """The line of `.=ADDRESS`, which lists the new location in the word column."""
        self.source_line += 1
        self.address = address
        return [f"{self.source_line:7d}\t\t{address:06o} \t\t\t\t.=\t{address:o}"]

    def statement(self, label):
        """One source line: its code line and the continuation lines of its further fields."""
        remaining = self.code_lines - self.lines_written
        pick = self.rng.random()
        if remaining >= 3 and pick < 0.07:
            text, fields, field_bytes = self.ascii_data()
        elif remaining >= 2 and pick < 0.15:
            text, fields, field_bytes = self.word_data()
        else:
            text, fields, field_bytes = self.instruction()
        self.source_line += 1
        label_field = f"{label}:\t" if label else "\t"
        first = fields[:FIELDS_PER_LINE]
        lines = [f"{self.source_line:7d}\t{self.address:06o}\t" + "".join(f + " \t" for f in first)
                 + "\t" * (FIELDS_PER_LINE - len(first)) + label_field + text + self.comment()]
        for start in range(FIELDS_PER_LINE, len(fields), FIELDS_PER_LINE):
            # DEC lists a continuation either behind blanks where the line number stands
            # or behind the tab alone.
            lead = "\t" if self.rng.random() < 0.5 else "       \t"
            address = self.address + start * field_bytes
            lines.append(f"{lead}{address:06o}\t" + " \t".join(fields[start:start + FIELDS_PER_LINE]))
        self.address += len(fields) * field_bytes
        return lines

    def instruction(self):
        """A PDP-11 instruction of one to three words, encoded as MACRO-11 would."""
        text, words = self.instruction_words()
        return text, [f"{w:06o}" for w in words], 2

    def instruction_words(self):
        rng = self.rng
        s, d = rng.randrange(6), rng.randrange(6)
        value = rng.randrange(0o200000)
        device = rng.choice((0o177560, 0o177562, 0o177564, 0o177566))
        target = self.recent_label()
        offset = rng.randrange(0o400)
        kind = rng.randrange(12)
        if kind == 0:
            return f"MOV\tR{s},R{d}", [0o010000 | s << 6 | d]
        if kind == 1:
            return f"ADD\tR{s},R{d}", [0o060000 | s << 6 | d]
        if kind == 2:
            op, code = rng.choice((("CLR", 0o005000), ("INC", 0o005200), ("DEC", 0o005300), ("TST", 0o005700)))
            return f"{op}\tR{d}", [code | d]
        if kind == 3:
            return f"MOVB\t(R{s})+,R{d}", [0o112000 | (0o20 | s) << 6 | d]
        if kind == 4:
            return f"MOV\t#{value:o},R{d}", [0o012700 | d, value]
        if kind == 5:
            return f"CMP\t#{value:o},R{d}", [0o022700 | d, value]
        if kind == 6:
            return f"TSTB\t@#{device:o}", [0o105737, device]
        if kind == 7:
            return f"MOVB\tR{s},@#{device:o}", [0o110037 | s << 6, device]
        if kind == 8:
            return f"JSR\tPC,{target}", [0o004767, value & 0o177776]
        if kind == 9:
            return f"MOV\t@#{value:o},@#{device:o}", [0o013737, value, device]
        if kind == 10:
            op, code = rng.choice((("BR", 0o000400), ("BNE", 0o001000), ("BEQ", 0o001400), ("BPL", 0o100000)))
            return f"{op}\t{target}", [code | offset]
        return "RTS\tPC", [0o000207]

    def word_data(self):
        """`.WORD` with one to five values: three on the line, the rest on a continuation."""
        values = [self.rng.randrange(0o200000) for _ in range(self.rng.randint(1, 5))]
        text = ".WORD\t" + ",".join(f"{v:o}" for v in values)
        return text, [f"{v:06o}" for v in values], 2

    def ascii_data(self):
        """`.ASCIZ` of an odd-length text, so that the next statement stays at an even address."""
        text = "".join(self.rng.choices(LABEL_FIRST + " ", k=self.rng.choice((3, 5, 7))))
        data = text.encode("ascii") + b"\0"
        return f".ASCIZ\t/{text}/", [f"   {b:03o}" for b in data], 1


@dataclass(frozen=True)
class Listing:
    path_lf: str
    path_crlf: str
    code_lines: int
    labels: int
    first_label: str


def write_listing(rng, code_lines, path_lf, path_crlf):
    """Writes one listing twice, with LF and with CR LF line ends."""
    writer = ListingWriter(rng, code_lines)
    with open(path_lf, "wb") as lf, open(path_crlf, "wb") as crlf:
        chunk = []
        for line in writer.lines():
            chunk.append(line)
            if len(chunk) == 10000:
                write_chunk(chunk, lf, crlf)
                chunk = []
        write_chunk(chunk, lf, crlf)
    return Listing(path_lf, path_crlf, code_lines, len(writer.labels), writer.labels[0])


def write_chunk(lines, lf, crlf):
    if lines:
        text = "\n".join(lines) + "\n"
        lf.write(text.encode("ascii"))
        crlf.write(text.replace("\n", "\r\n").encode("ascii"))


def seeded(seed, name):
    """A generator of its own for each input, so that inputs do not depend on each other."""
    return random.Random(f"{seed}:{name}")
