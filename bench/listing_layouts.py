"""The three listing layouts that recmint reads, and listings of a given size in them.

- DEC MACRO-11's wide layout: fields laid out with tabs, up to three words a line, the
  rest on rows that carry their own location; pages of 60 lines, each under a form feed,
  the title line and the subtitle; line numbers in 7 columns that restart on each
  source page; CR LF line ends.
- DEC's teletype layout (/LIST:TTM): one word a line; an instruction's further words on
  lines of their own with neither number nor location, further data words with theirs.
- The cross-assembler's: blanks, not tabs, up to the source text at column 40; line
  numbers in 8 columns, counted through the file; no page headers; LF line ends.

Every layout lists macro expansions (.LIST ME) and ends with .END and the symbol table.
"""

from listing_program import START_LABEL, Program

PAGE_LINES = 60
PAGE_HEADER_LINES = 3  # the title line, the subtitle and a blank line
ASSEMBLED_ON = "MACRO V05.05  Saturday 02-Jan-27 10:00"
SYMBOL_TABLE_ENTRIES = 60  # a program's symbol table, cut short: recmint stops at its title


def word_field(value):
    return f"{value:06o}"


def byte_field(value):
    return f"   {value:03o}"


def fields_of(statement):
    field = byte_field if statement.is_bytes else word_field
    return [field(v) for v in statement.words]


def step_of(statement):
    return 1 if statement.is_bytes else 2


def symbol_rows(program, columns):
    entries = [f"{name:<6}  {address:06o}   " for name, address in
               sorted(program.labels.items())[:SYMBOL_TABLE_ENTRIES]]
    return ["\t".join(entries[i:i + columns]).rstrip() for i in range(0, len(entries), columns)]


class DecLayout:
    """What DEC's two layouts share: pages, line numbers per source page, CR LF."""
    line_end = "\r\n"
    fields_per_line = 1

    def __init__(self):
        self.page = 0
        self.continued = 0
        self.page_line = 0
        self.number = 0
        self.subtitle = ""

    def start(self, program):
        self.title_line = f"{program.title}\t{program.heading}\t{ASSEMBLED_ON}"
        contents = [f"{page:5d}-   1\t{subtitle}" for page, subtitle in enumerate(program.contents, 1)]
        return ["\r" + self.title_line, "Table of contents", ""] + contents

    def header(self):
        page = f"{self.page}-{self.continued}" if self.continued else f"{self.page}"
        self.page_line = PAGE_HEADER_LINES
        return [f"\f{self.title_line}  Page {page}", self.subtitle, ""]

    def paged(self, lines):
        """Lines with the page headers that fall among them."""
        out = []
        for line in lines:
            if self.page_line >= PAGE_LINES:
                self.continued += 1
                out += self.header()
            out.append(line)
            self.page_line += 1
        return out

    def statement(self, statement):
        out = []
        if statement.new_page or self.page == 0:
            self.page += 1
            self.continued = 0
            self.number = 0
            self.subtitle = statement.new_page
            out = self.header()
        self.number += 1
        lines = self.lines(statement, self.number)
        for expanded in statement.expansion:
            lines += self.lines(expanded, None)
        return out + self.paged(lines)

    def finish(self, program):
        start = program.labels.get(START_LABEL, 0)
        self.number += 1
        lines = self.paged([self.prefix(self.number, None, [word_field(start)]) + "\t.END\t" + START_LABEL])
        self.subtitle = ""
        return lines + [f"\f{self.title_line}  Page S-1", "Symbol table", ""] + symbol_rows(program, 5)

    def prefix(self, number, location, fields):
        """The line number (None on lines without one), the location and fields, with the
        tabs that stand for the missing ones, up to the source text."""
        text = (f"{number:7d}" if number is not None else "") + "\t"
        text += (f"{location:06o}" if location is not None else "") + "\t"
        text += "".join(f + " \t" for f in fields) + "\t" * (self.fields_per_line - len(fields))
        return text

    def lines(self, statement, number):
        kind = statement.kind
        if kind == "text":
            line = self.prefix(number, None, []) + statement.source
            return [line.rstrip("\t") if not statement.source else line]
        if kind == "value":
            return [self.prefix(number, None, [word_field(statement.value)]) + statement.source]
        if kind in ("label", "located"):
            return [self.prefix(number, statement.address, []) + statement.source]
        return self.listed_words(statement, number)


class WideLayout(DecLayout):
    name = "wide"
    title = "DEC wide"
    fields_per_line = 3

    def listed_words(self, statement, number):
        fields = fields_of(statement)
        lines = [self.prefix(number, statement.address, fields[:3]) + statement.source]
        for start in range(3, len(fields), 3):
            address = statement.address + start * step_of(statement)
            lines.append(f"\t{address:06o}\t" + " \t".join(fields[start:start + 3]))
        return lines


class TeletypeLayout(DecLayout):
    name = "teletype"
    title = "DEC teletype"

    def listed_words(self, statement, number):
        fields = fields_of(statement)
        lines = [self.prefix(number, statement.address, fields[:1]) + statement.source]
        if statement.kind == "code":
            lines += [f"\t\t{f}" for f in fields[1:]]
        else:
            step = step_of(statement)
            lines += [f"\t{statement.address + i * step:06o}\t{f}" for i, f in enumerate(fields) if i]
        return lines


class CrossLayout:
    name = "cross"
    title = "cross-assembler"
    line_end = "\n"

    def __init__(self):
        self.number = 0

    def start(self, program):
        return []

    @staticmethod
    def prefix(number, location, fields):
        text = f"{number:8d} " + (f"{location:06o}" if location is not None else "      ") + " "
        return text + "".join(f + "  " for f in fields).ljust(24)

    def statement(self, statement):
        self.number += 1
        lines = self.lines(statement, self.number)
        for number, expanded in enumerate(statement.expansion, 1):
            lines += self.lines(expanded, number)
        return lines

    def lines(self, statement, number):
        kind = statement.kind
        if kind in ("text", "label"):
            return [self.prefix(number, None, []) + statement.source]
        if kind == "value":
            return [self.prefix(number, None, [word_field(statement.value)]) + statement.source]
        if kind == "located":
            return [self.prefix(number, statement.address, []) + statement.source]
        fields = fields_of(statement)
        lines = [self.prefix(number, statement.address, fields[:3]) + statement.source]
        for start in range(3, len(fields), 3):
            address = statement.address + start * step_of(statement)
            lines.append(" " * 9 + f"{address:06o} " + "".join(f + "  " for f in fields[start:start + 3]).ljust(24))
        return lines

    def finish(self, program):
        self.number += 1
        return [self.prefix(self.number, None, []) + "\t.END\t" + START_LABEL, "", "", "Symbol table", ""] \
            + symbol_rows(program, 5)


LAYOUTS = {layout.name: layout for layout in (WideLayout, TeletypeLayout, CrossLayout)}
ROOM_FOR_THE_END = 1500  # bytes kept for .END and the symbol table


class SizedListing:
    """A listing file in one layout that takes statements until it holds size bytes (less
    the room its end takes), then ends."""

    def __init__(self, layout_name, size, path):
        self.layout = LAYOUTS[layout_name]()
        self.size = size
        self.path = path
        self.file = open(path, "wb")
        self.written = 0
        self.lines = 0
        self.pending = []
        self.done = False

    def write(self, lines):
        text = "".join(line + self.layout.line_end for line in lines).encode("latin-1")
        self.pending.append(text)
        self.written += len(text)
        self.lines += len(lines)
        if len(self.pending) >= 4096:
            self.flush()

    def flush(self):
        self.file.write(b"".join(self.pending))
        self.pending = []

    def take(self, program, statement, first):
        if first:
            self.write(self.layout.start(program))
        self.write(self.layout.statement(statement))
        if self.written + ROOM_FOR_THE_END >= self.size:
            self.write(self.layout.finish(program))
            self.flush()
            self.file.close()
            self.done = True


def write_listings(rng, listings):
    """Writes one program into every SizedListing of listings, each up to its size."""
    program = Program(rng)
    first = True
    for statement in program.statements():
        open_listings = [listing for listing in listings if not listing.done]
        if not open_listings:
            break
        for listing in open_listings:
            listing.take(program, statement, first)
        first = False
    return program
