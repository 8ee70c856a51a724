"""A seeded MACRO-11 program of the kind users assemble, as a stream of statements.

The program reads like a hand-written one: definitions and macros first, then sections of
routines, each under a comment block, with labels, local labels, comments beside most
instructions, blank lines, data tables, texts, reserved storage and macro calls whose
expansions are listed. The instructions are encoded as MACRO-11 encodes them, with the
extension words their addressing modes take, in the proportions programs use them:
mostly moves, compares and branches, registers, immediates and addresses of labels.

A statement says what a listing shows for it, not how: the layouts in listing_layouts.py
lay the same statements out as each assembler does. When the program reaches the top of
the memory that recmint writes, it continues at 001000 (`.=1000`), as a listing of
overlays does, so that any number of statements stays within it.
"""

from dataclasses import dataclass, field

ORIGIN = 0o001000
# The generated C file holds words below this address; a section that would reach it
# starts over at ORIGIN.
TOP = 0o150000
START_LABEL = "START"


@dataclass
class Statement:
    """One source line and what the assembler listed for it.

    kind is one of:
      "text"    nothing but the source (comments, blank lines, most directives)
      "value"   a value in the word column (assignments, `.=`)
      "label"   a label alone: DEC's assemblers list its location, the cross-assembler not
      "located" the location and no words (reserved storage, sections, macro calls)
      "code"    an instruction: its location and words, the first the instruction word
      "data"    data: its location and words, or bytes when is_bytes
    """
    kind: str
    source: str
    address: int = 0
    value: int = 0
    words: list = field(default_factory=list)
    is_bytes: bool = False
    expansion: list = field(default_factory=list)  # the statements of a macro call
    new_page: str = ""  # a source page starts here, under this subtitle


REGISTERS = ("R0", "R1", "R2", "R3", "R4", "R5", "SP", "PC")
DEVICES = (0o177560, 0o177562, 0o177564, 0o177566, 0o177546, 0o177776, 0o177570)

# Double-operand instructions (opcode in bits 15-12, a byte form in bit 15) and how often
# programs use them.
DOUBLE_OPERAND = (("MOV", 0o01, 40), ("MOVB", 0o11, 12), ("CMP", 0o02, 10), ("CMPB", 0o12, 5),
                  ("ADD", 0o06, 6), ("SUB", 0o16, 5), ("BIT", 0o03, 3), ("BITB", 0o13, 2),
                  ("BIS", 0o05, 4), ("BISB", 0o15, 1), ("BIC", 0o04, 4), ("BICB", 0o14, 1))
SINGLE_OPERAND = (("CLR", 0o0050, 8), ("CLRB", 0o1050, 3), ("TST", 0o0057, 8), ("TSTB", 0o1057, 6),
                  ("INC", 0o0052, 6), ("DEC", 0o0053, 6), ("INCB", 0o1052, 1), ("ASL", 0o0063, 3),
                  ("ASR", 0o0062, 2), ("ROL", 0o0061, 2), ("ROR", 0o0060, 1), ("NEG", 0o0054, 1),
                  ("COM", 0o0051, 1), ("SWAB", 0o0003, 1), ("JMP", 0o0001, 2))
BRANCHES = (("BR", 0o000400, 8), ("BNE", 0o001000, 8), ("BEQ", 0o001400, 7), ("BGE", 0o002000, 1),
            ("BLT", 0o002400, 1), ("BGT", 0o003000, 1), ("BLE", 0o003400, 1), ("BPL", 0o100000, 2),
            ("BMI", 0o100400, 1), ("BHI", 0o101000, 1), ("BLOS", 0o101400, 1), ("BCC", 0o103000, 2),
            ("BCS", 0o103400, 2))
NO_OPERAND = (("NOP", 0o000240), ("CLC", 0o000241), ("SEC", 0o000261), ("RTI", 0o000002),
              ("WAIT", 0o000001), ("HALT", 0o000000))

WORDS = ("GET", "NEXT", "CHARACTER", "FROM", "BUFFER", "WAIT", "FOR", "READY", "SEND", "IT", "TO",
         "CONSOLE", "COUNT", "DOWN", "LOOP", "UNTIL", "DONE", "SAVE", "RESTORE", "REGISTERS", "POINTER",
         "TABLE", "ENTRY", "CLEAR", "FLAG", "SET", "UP", "STACK", "RETURN", "CALLER", "CHECK", "LIMIT",
         "ADDRESS", "OF", "THE", "LINE", "END", "BYTE", "WORD", "IF", "NOT", "YET", "AND", "A", "IN",
         "DRIVE", "SECTOR", "TRACK", "STATUS", "ERROR", "RETRY", "INTERRUPT", "VECTOR", "PRIORITY")
COMMENT_COLUMN = 24  # from the start of the source text


def weighted(rng, table, weight_index=-1):
    return rng.choices(table, weights=[row[weight_index] for row in table])[0]


class Program:
    """The statements of one program, without end; the caller stops when it has enough."""

    def __init__(self, rng):
        self.rng = rng
        self.address = ORIGIN
        self.labels = {}  # name -> address
        self.defined = []  # the names of labels, in the order they are defined
        self.names = {START_LABEL}
        self.symbols = []  # assigned names
        self.routine_labels = []
        self.lower_case = False
        self.local_label = 0
        # The title, the title line's text and the table of contents, which DEC's listings
        # show before the first statement.
        self.title = self.new_name(4, 6)
        self.heading = self.words(3, 5)[:30]
        self.contents = [self.words(1, 4) for _ in range(3)]

    # Text helpers.

    def case(self, text):
        return text.lower() if self.lower_case else text

    def words(self, low, high):
        return " ".join(self.rng.choices(WORDS, k=self.rng.randint(low, high)))

    def new_name(self, length_low=3, length_high=6):
        """A name made as programmers make them, of the heads of two words (GETCHR, BUFPTR),
        now and then with a digit; six characters at most, as MACRO-11 keeps them."""
        rng = self.rng
        for attempt in range(1000):
            first, second = rng.choices(WORDS, k=2)
            name = (first[:rng.randint(2, 4)] + second[:rng.randint(1, 3)])[:rng.randint(length_low, length_high)]
            if rng.random() < 0.15 or attempt >= 20:  # a long program runs out of plain names
                name = name[:5 if attempt < 20 else 2] + str(rng.randrange(10 if attempt < 20 else 10000))
            if len(name) >= 2 and name not in self.names and name not in REGISTERS:
                self.names.add(name)
                return name
        raise RuntimeError("no new name")

    def commented(self, source, chance=0.6):
        """source, and with the given chance a comment behind it: at the comment column,
        three tab stops into the source text, or a tab behind a longer statement."""
        if self.rng.random() >= chance:
            return source
        column = 0
        for c in source:
            column = (column // 8 + 1) * 8 if c == "\t" else column + 1
        tabs = max(1, (COMMENT_COLUMN - column + 7) // 8)
        return source + "\t" * tabs + "; " + self.case(self.words(1, 6))

    def text(self, source, **fields):
        return Statement("text", self.case(source), **fields)

    # The program.

    def statements(self):
        yield from self.preamble()
        section = 0
        while True:
            section += 1
            yield from self.section(section)

    def preamble(self):
        yield self.text(f"\t.TITLE\t{self.title}\t{self.heading}")
        yield self.text("\t.IDENT\t/V01.02/")
        yield self.text("\t.ENABL\tLC")
        yield self.text("\t.LIST\tME")
        yield self.text(";")
        for _ in range(self.rng.randint(3, 8)):
            yield self.text("; " + self.words(3, 10))
        yield self.text(";")
        yield self.text("")
        for _ in range(self.rng.randint(6, 20)):
            yield self.assignment()
        yield self.text("")
        for name, body in (("PUSH", "MOV\tARG,-(SP)"), ("POP", "MOV\t(SP)+,ARG")):
            yield self.text(f"\t.MACRO\t{name}\tARG")
            yield self.text(f"\t{body}")
            yield self.text("\t.ENDM")
        yield self.text("")
        yield Statement("located", self.case("\t.ASECT"), address=0)
        yield self.location(ORIGIN)

    def assignment(self):
        name = self.new_name(2, 6)
        value = self.rng.choice(DEVICES) if self.rng.random() < 0.4 else self.rng.randrange(0o1000)
        self.symbols.append((name, value))
        return Statement("value", self.commented(self.case(f"{name}\t=\t{value:o}"), 0.5), value=value)

    def location(self, address):
        self.address = address
        return Statement("value", self.case(f"\t.=\t{address:o}"), value=address)

    def section(self, number):
        subtitle = self.case(self.words(1, 4))
        # Some sections are written in lower case; the first, which holds START, is not.
        self.lower_case = number > 1 and self.rng.random() < 0.25
        if self.address + 0o10000 > TOP:
            yield self.text(f"\t.SBTTL\t{subtitle}", new_page=subtitle)
            yield self.text(f"; Overlay {number}")
            yield self.location(ORIGIN)
        else:
            yield self.text(f"\t.SBTTL\t{subtitle}", new_page=subtitle)
        yield self.text("")
        if self.rng.random() < 0.7:  # the section's own names
            for _ in range(self.rng.randint(2, 10)):
                yield self.assignment()
            yield self.text("")
        for _ in range(self.rng.randint(2, 7)):
            yield from self.routine()
        if self.rng.random() < 0.9:
            yield from self.data_block()

    def routine(self):
        name = self.new_name() if self.routine_labels else START_LABEL
        rule = ";" + "-" * self.rng.choice((40, 60, 70))
        yield self.text(rule)
        yield self.text(f"; {name} - {self.words(2, 7)}")
        for _ in range(self.rng.randint(0, 2)):
            yield self.text(";\t" + self.words(2, 8))
        yield self.text(rule)
        yield self.text("")
        labelled_first = self.rng.random() < 0.6
        if not labelled_first:
            yield self.label_line(name)
        self.routine_labels.append(name)
        body = self.rng.randint(4, 30)
        for index in range(body):
            label = name if labelled_first and index == 0 else ""
            yield from self.body_statement(label)
        yield self.instruction(self.rng.choice(("RTS\tPC", "BR", "JMP")), "")
        yield self.text("")

    def label_line(self, name):
        self.define(name)
        return Statement("label", self.case(f"{name}:"), address=self.address)

    def define(self, name):
        if name not in self.labels and not name.endswith("$"):  # local labels are no symbols
            self.labels[name] = self.address
            self.defined.append(name)

    def local_name(self):
        self.local_label = self.local_label % 99 + 1
        return f"{self.local_label * 10}$" if self.local_label < 10 else f"{self.local_label}$"

    def body_statement(self, label):
        rng = self.rng
        pick = rng.random()
        if not label and pick < 0.05:
            yield self.text(f"; {self.words(2, 9)}" if rng.random() < 0.8 else ";")
        elif not label and pick < 0.10:
            yield self.text("")
        elif pick < 0.14:
            yield self.macro_call(label)
        elif not label and pick < 0.17:
            yield from self.conditional()
        elif not label and pick < 0.21:
            yield self.label_line(self.local_name())  # a local label on a line of its own
        else:
            if not label and rng.random() < 0.1:
                label = self.local_name()
            yield self.instruction(None, label)

    def conditional(self):
        """A block assembled only for a debugging build: listed without code."""
        yield self.text("\t.IF\tNE,DEBUG")
        for _ in range(self.rng.randint(1, 6)):
            yield self.text(self.commented(f"\tMOV\tR{self.rng.randrange(6)},-(SP)", 0.3))
        yield self.text("\t.ENDC")

    def macro_call(self, label):
        register = self.rng.choice(REGISTERS[:6])
        name, code = self.rng.choice((("PUSH", 0o010046 | self.reg_index(register) << 6),
                                      ("POP", 0o012600 | self.reg_index(register))))
        lead = f"{label}:" if label else ""
        if label:
            self.define(label)
        call = Statement("located", self.commented(self.case(f"{lead}\t{name}\t{register}"), 0.3),
                         address=self.address)
        mnemonic = "MOV\t" + (f"{register},-(SP)" if name == "PUSH" else f"(SP)+,{register}")
        call.expansion.append(Statement("code", self.case("\t" + mnemonic), address=self.address,
                                        words=[code]))
        self.address += 2
        return call

    @staticmethod
    def reg_index(register):
        return REGISTERS.index(register)

    # Instructions.

    def operand(self, destination):
        """An operand: its text, its six mode bits, and its extension word as a function of
        the extension word's own address, or None."""
        rng = self.rng
        r = rng.randrange(6)
        kinds = (("register", 35), ("autoincrement", 8), ("deferred", 6), ("immediate", 0 if destination else 15),
                 ("absolute", 5), ("relative", 18), ("indexed", 8), ("push", 5 if destination else 0))
        kind = weighted(rng, kinds)[0]
        if kind == "register":
            return f"R{r}", r, None
        if kind == "autoincrement":
            return f"(R{r})+", 0o20 | r, None
        if kind == "deferred":
            return f"(R{r})", 0o10 | r, None
        if kind == "push":
            return "-(SP)", 0o46, None
        if kind == "immediate":
            if self.symbols and rng.random() < 0.3:
                name, value = rng.choice(self.symbols)
                return f"#{name}", 0o27, lambda _: value
            value = rng.choice((rng.randrange(0o400), rng.randrange(0o200000), 0o15, 0o12, 1, 2))
            text = f"#{value}." if rng.random() < 0.2 else f"#{value:o}"  # decimal or octal
            return text, 0o27, lambda _: value
        if kind == "absolute":
            device = rng.choice(DEVICES)
            return f"@#{device:o}", 0o37, lambda _: device
        if kind == "indexed":
            offset = rng.randrange(0o40) * 2
            return f"{offset:o}(R{r})", 0o60 | r, lambda _: offset
        return self.relative_operand()

    def relative_operand(self):
        """A label, addressed relative to the program counter: the extension word holds the
        distance from behind itself to the label."""
        name, target = self.target()
        return name, 0o67, lambda address: (target - address - 2) & 0o177777

    def target(self):
        if self.labels and self.rng.random() < 0.9:
            name = self.rng.choice(self.routine_labels[-12:] or self.defined[-12:])
            return name, self.labels.get(name, self.address)
        return self.new_name(), (self.address + self.rng.randrange(0o400)) & 0o177776

    def instruction(self, shape, label):
        """One instruction statement at the current address, labelled when label is set."""
        rng = self.rng
        address = self.address
        if label:
            self.define(label)
        kind = shape or weighted(rng, (("double", 50), ("single", 20), ("branch", 18), ("JSR", 7),
                                       ("RTS\tPC", 3), ("SOB", 1), ("trap", 1), ("none", 1)), 1)[0]
        operands = []  # (text, mode bits, extension)
        if kind == "double":
            mnemonic, opcode, _ = weighted(rng, DOUBLE_OPERAND)
            operands = [self.operand(False), self.operand(True)]
            word = opcode << 12 | operands[0][1] << 6 | operands[1][1]
        elif kind in ("single", "JMP"):
            mnemonic, opcode, _ = weighted(rng, SINGLE_OPERAND) if kind == "single" else ("JMP", 0o0001, 0)
            operand = self.operand(True)
            if mnemonic == "JMP" and operand[1] < 0o10:  # a register is no jump target
                operand = self.relative_operand()
            operands = [operand]
            word = opcode << 6 | operand[1]
        elif kind in ("branch", "BR"):
            mnemonic, opcode, _ = weighted(rng, BRANCHES) if kind == "branch" else ("BR", 0o000400, 0)
            offset = rng.randint(-40, 20)
            word = opcode | offset & 0o377
            distance = 2 * offset + 2  # from the branch itself
            target_text = self.local_name() if rng.random() < 0.7 else \
                "." if distance == 0 else f".{'+' if distance > 0 else '-'}{abs(distance):o}"
            return self.finish(address, [word], f"{mnemonic}\t{target_text}", label)
        elif kind == "JSR":
            mnemonic, word = "JSR", 0o004767
            operands = [("PC", None, None), self.relative_operand()]
        elif kind == "SOB":
            r = rng.randrange(6)
            return self.finish(address, [0o077000 | r << 6 | rng.randint(1, 20)], f"SOB\tR{r},{self.local_name()}",
                               label)
        elif kind == "trap":
            mnemonic, base = rng.choice((("EMT", 0o104000), ("TRAP", 0o104400)))
            number = rng.randrange(0o100)
            return self.finish(address, [base | number], f"{mnemonic}\t{number:o}", label)
        elif kind == "none":
            mnemonic, word = rng.choice(NO_OPERAND)
            return self.finish(address, [word], mnemonic, label)
        else:  # RTS PC
            return self.finish(address, [0o000207], "RTS\tPC", label)
        words = [word]
        for _, _, extension in operands:
            if extension is not None:
                words.append(extension(address + 2 * len(words)))
        text = f"{mnemonic}\t" + ",".join(operand[0] for operand in operands)
        return self.finish(address, words, text, label)

    def finish(self, address, words, text, label):
        self.address = address + 2 * len(words)
        lead = f"{label}:" if label else ""
        return Statement("code", self.commented(self.case(f"{lead}\t{text}")), address=address, words=words)

    # Data.

    def data_block(self):
        rng = self.rng
        yield self.text(f"; {self.words(2, 6)}")
        yield self.text("")
        for _ in range(rng.randint(3, 12)):
            pick = rng.random()
            name = self.new_name() if rng.random() < 0.8 else ""
            if pick < 0.4:
                yield self.word_data(name)
            elif pick < 0.55:
                yield from self.byte_data(name)
            elif pick < 0.9:
                yield from self.text_data(name)
            else:
                yield self.storage(name)
        yield self.text("")

    def lead(self, name):
        if name:
            self.define(name)
            return f"{name}:"
        return ""

    def word_data(self, name):
        rng = self.rng
        count = rng.choice((1, 1, 1, 2, 3, 4, 5, 6, 8, 12, 16, 24))
        values = []
        texts = []
        for _ in range(count):
            if self.labels and rng.random() < 0.3:
                label = rng.choice(self.defined[-20:])
                values.append(self.labels[label])
                texts.append(label)
            else:
                values.append(rng.randrange(0o200000) if rng.random() < 0.5 else rng.randrange(0o100))
                texts.append(f"{values[-1]:o}")
        statement = Statement("data", self.commented(self.case(f"{self.lead(name)}\t.WORD\t" + ",".join(texts)), 0.4),
                              address=self.address, words=values)
        self.address += 2 * count
        return statement

    def byte_data(self, name):
        values = [self.rng.randrange(0o400) for _ in range(self.rng.randint(1, 10))]
        yield self.bytes_statement(name, f".BYTE\t{','.join(f'{v:o}' for v in values)}", values)
        yield from self.even()

    def text_data(self, name):
        rng = self.rng
        text = self.words(1, 10)
        if rng.random() < 0.3:
            text = text.capitalize()
        text += rng.choice(("", "", "", ": ", "?", ".", "!"))
        directive = rng.choice((".ASCIZ", ".ASCIZ", ".ASCII"))
        data = list(text.encode("ascii")) + ([0] if directive == ".ASCIZ" else [])
        tail = "<15><12>" if directive == ".ASCII" and rng.random() < 0.5 else ""
        if tail:
            data += [0o15, 0o12]
        # The text keeps its letter case whatever the section's.
        statement = self.bytes_statement(name, f"{directive}\t", data)
        statement.source += f"/{text}/{tail}"
        yield statement
        yield from self.even()

    def bytes_statement(self, name, text, values):
        statement = Statement("data", self.case(f"{self.lead(name)}\t{text}"), address=self.address, words=values,
                              is_bytes=True)
        self.address += len(values)
        return statement

    def even(self):
        if self.address % 2:
            self.address += 1
            yield self.text("\t.EVEN")

    def storage(self, name):
        directive, count = self.rng.choice(((".BLKW", self.rng.randint(1, 64)), (".BLKB", 2 * self.rng.randint(1, 64))))
        source = self.commented(self.case(f"{self.lead(name)}\t{directive}\t{count:o}"), 0.5)
        statement = Statement("located", source, address=self.address)
        self.address += count * (2 if directive == ".BLKW" else 1)
        return statement
