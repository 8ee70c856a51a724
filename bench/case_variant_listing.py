#!/usr/bin/env python3
"""Writes a MACRO-11 listing whose labels are all spellings of one label in other letter
case, for checking by hand that the symbol table stays small whatever the listing defines:

    python3 bench/case_variant_listing.py /tmp/variants.lst
    /usr/bin/time -v build/default/recmint -ml /tmp/variants.lst -cs /tmp/v.c -cid v \\
        -ea ENTRYPOINTOFPROGRAM

Each code line defines the next spelling (a NOP at the next word); the label in capitals,
as -ea names it, comes last, so the conversion finds it. The location is set back to 001000
every 16384 lines, to stay below the limit of the generated file.
"""

import argparse
import sys

WORDS_PER_STRETCH = 16384
ORIGIN = 0o1000
NOP = 0o000240


def spelling(label, lower_case_letters):
    """The label with the letters whose bits are set in lower_case_letters in lower case."""
    return "".join(c.lower() if (lower_case_letters >> k) & 1 else c for k, c in enumerate(label))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("path", help="the listing to write")
    parser.add_argument("--variants", type=int, default=300000, help="spellings in other case (default 300000)")
    parser.add_argument("--label", default="ENTRYPOINTOFPROGRAM", help="the label in capitals")
    args = parser.parse_args()
    letters = sum(c.isalpha() for c in args.label)
    if not args.label.isupper() or args.variants >= 2 ** letters:
        sys.exit(f"{args.label!r} has fewer than {args.variants} spellings in other case")

    with open(args.path, "w", encoding="ascii", newline="\n") as out:
        out.write("VARIANTS\tCase variants of one label\tMACRO V05.05\n\n")
        line = 0
        for k in range(1, args.variants + 2):
            label = spelling(args.label, k) if k <= args.variants else args.label
            word = (k - 1) % WORDS_PER_STRETCH
            if word == 0:
                line += 1
                out.write(f"{line:7d}\t\t{ORIGIN:06o} \t\t\t\t.=\t{ORIGIN:o}\n")
            line += 1
            out.write(f"{line:7d}\t{ORIGIN + 2 * word:06o}\t{NOP:06o} \t\t\t{label}:\tNOP\n")


if __name__ == "__main__":
    main()
