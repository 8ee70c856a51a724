#!/usr/bin/env bash
# Holds the README and the man page to what the program does: every option that the
# help text lists is documented in both, and every message of the exit-status and warning
# tables is provoked here, with its status, and must appear in both documents.
#
#   docs_match_program.sh RECMINT SOURCE_DIR
set -u
recmint=$(realpath "$1") source=$(realpath "$2")

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-docs-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# Both documents as running text: man font escapes and line breaks removed.
readme=$(tr '\n' ' ' <"$source/README.md" | tr -s ' ')
man=$(sed -e 's/\\f[BIPR]//g' -e 's/\\-/-/g' -e 's/\\(dq/"/g' -e "s/\\\\(aq/'/g" "$source/docs/recmint.1" |
    tr '\n' ' ' | tr -s ' ')

documented() {
    grep -qF -- "$1" <<<"$readme" || fail "README lacks: $1"
    grep -qF -- "$1" <<<"$man" || fail "man page lacks: $1"
}

# Every option of the help text, by both names.
"$recmint" "-?" >/dev/null 2>help.txt
options=$(sed -n 's/^\(-[^ ]*\) | \(--[^ ]*\).*/\1 \2/p' help.txt | sort -u)
[ "$(wc -l <<<"$options")" -eq 6 ] || fail "help text lists these options: $options"
for name in $options; do
    documented "$name"
done

# Inputs for the cases.
cp "$source/examples/hello.lst" "$source/examples/hello.ptap" .
# Listings that give the listing warnings: each kind for several words, and all of them for one.
for fixture in overwrites cross_spaces lacking_ttm all_warnings; do
    cp "$source/tests/data/listings/$fixture.lst" .
done
printf '\tMOV\t#1,R0\n\tHALT\n' >hello.mac              # a source, not its listing
printf '      1\t\t\t\t; definitions only\n' >defs.lst
# A line listed without its location, and a macro call whose expansion is not listed.
printf '      1\t001000\t012700 \t000001 \t\tMOV\t#1,R0\n      2\t012702 \t000011 \t\t\tMOV\t#11,R2\n' >nloc.lst
printf '      1\t001000\t012700 \t000001 \t\tMOV\t#1,R0\n      2\t001004\t\t\t\tTWOW\t7,R5\n      3\t001012\t000000 \t\t\tHALT\n' >hidden.lst
# Two source lines flagged with assembler errors.
printf '      1\t\t\t\t.ASECT\nQ     2\t001000\t010102 \t\t\tMOV\tR1,R2,R3\nU     3\t001002\t016700 \t000000 \t\tMOV\tX,R0\n' >errors.lst
: >empty.ptap
# A tape that is just an end block, whose transfer address 1 names none.
printf '\001\000\006\000\001\000\370' >end_only.ptap
# The records of an object module: a GSD record, the end of the GSD, the end of the module.
printf '\001\000\010\000\001\000\101\102\163\001\000\006\000\002\000\367\001\000\006\000\006\000\363' >module.obj
# Two words at 0160000, beyond the part that is written, and one word there.
printf '\001\000\012\000\000\340\001\002\003\004\013' >high.ptap
printf '\001\000\010\000\000\340\001\002\024' >one_high.ptap
# A block whose byte count of 4 is too small for a header.
printf '\001\000\004\000\000\002' >short.ptap
# An end block whose bytes sum to 9, not 0.
printf '\001\000\006\000\000\002\000' >badend.ptap
# The bundled tape cut inside its first block (at 8), and after it.
head -c 20 hello.ptap >cut_inside.ptap
head -c 47 hello.ptap >cut_between.ptap
# The bundled tape twice: its second copy's first block starts at 88.
cat hello.ptap hello.ptap >twice.ptap

# case STATUS TEMPLATE VALUES ARGS...: runs recmint with ARGS and expects STATUS and,
# when TEMPLATE is not empty, its text among the output, with <P>, <X>, <L>, <N>, <A> and <E>
# filled from VALUES ("P=path X=value E=Is+a+directory", a + in E standing for a blank); the
# documents show the placeholders as P, X, L, N, A, E.
case_() {
    local status=$1 template=$2 values=$3
    shift 3
    "$recmint" "$@" >stdout 2>stderr
    local actual=$?
    [ $actual -eq "$status" ] || fail "status $actual, not $status, for: $*"
    [ -n "$template" ] || return 0
    local text=$template doc=$template pair
    for pair in $values; do
        local value=${pair#*=}
        [ "${pair%%=*}" = E ] && value=${value//+/ }
        text=${text//<${pair%%=*}>/$value}
    done
    doc=$(sed 's/<\([PXLNAE]\)>/\1/g' <<<"$doc")
    grep -qF -- "$text" stdout stderr || { cat stdout stderr; fail "no \"$text\" for: $*"; }
    documented "$doc"
}
out="-cs out.c -cid helloCode"

case_ 0 "" "" -ml hello.lst $out -ea START
case_ 0 "WARNING: Listing <P> holds no code" "P=defs.lst" -ml defs.lst $out
case_ 1 "ERROR: File <P> holds no line of a MACRO-11 listing" "P=hello.mac" -ml hello.mac $out
case_ 0 "WARNING: Listing <P> shows <N> words without their locations (.NLIST LOC), which are not loaded" \
    "P=nloc.lst N=2" -ml nloc.lst $out -ea 1000
case_ 0 "WARNING: Listing <P> does not show <N> bytes within its program, the first at <A> (file line <L>); they may be code (list it with /LIST:ME and .LIST BIN, BEX) or padding" \
    "P=hidden.lst N=6 A=001004 L=2" -ml hidden.lst $out -ea 1000
case_ 0 "WARNING: No entry address given; the listing's .END names <A>: give -ea <X> to start there" \
    "A=001000 X=1000" -ml hello.lst $out
case_ 0 "WARNING: Papertape <P> holds no data" "P=end_only.ptap" -pt end_only.ptap $out
case_ 0 "WARNING: Listing <P> stores <N> words over earlier values, the first at <A> (several program sections or a location set back)" \
    "P=overwrites.lst N=3 A=000002" -ml overwrites.lst $out
case_ 0 "stores 1 word over earlier values" "" -ml all_warnings.lst $out
case_ 0 "WARNING: Listing <P> holds <N> words marked G or C, whose values only the linker knows" \
    "P=cross_spaces.lst N=2" -ml cross_spaces.lst $out
case_ 0 "holds 1 word marked G or C, whose value only the linker knows" "" -ml all_warnings.lst $out
case_ 0 "WARNING: Listing <P> holds <N> relocatable words (marked '), whose values are right only if their section is linked at 0" \
    "P=cross_spaces.lst N=4" -ml cross_spaces.lst $out
case_ 0 "WARNING: Listing <P> is of a relocatable program: its addresses are right only if it is linked at 0" \
    "P=lacking_ttm.lst" -ml lacking_ttm.lst $out
case_ 0 "WARNING: Listing <P> shows <N> lines with assembler errors, the first at file line <L>; their words may not be what the source means" \
    "P=errors.lst N=2 L=2" -ml errors.lst $out
case_ 0 "WARNING: Listing <P> shows 1 line with an assembler error, at file line <L>; its words may not be what the source means" \
    "P=cross_spaces.lst L=5" -ml cross_spaces.lst $out
case_ 0 "holds 1 relocatable word (marked '), whose value is right only if its section is linked at 0" "" \
    -ml all_warnings.lst $out
case_ 0 "WARNING: Listing <P> lacks <N> operand words of its instructions; list it with binary extensions (.LIST BEX)" \
    "P=lacking_ttm.lst N=5" -ml lacking_ttm.lst $out
case_ 0 "lacks 1 operand word of its instructions" "" -ml all_warnings.lst $out
case_ 0 "WARNING: <N> words at 0160000 and above are not written, only the first 56k are loaded" \
    "N=2" -pt high.ptap $out
case_ 0 "1 word at 0160000 and above is not written" "" -pt one_high.ptap $out
case_ 0 "WARNING: Papertape <P> has no end block; it may be cut short" "P=cut_between.ptap" \
    -pt cut_between.ptap $out
case_ 0 "WARNING: Papertape <P> holds more blocks after its end block, the first at file offset <N>; they are loaded too, and the last end block gives the entry address" \
    "P=twice.ptap N=88" -pt twice.ptap $out
case_ 0 "WARNING: Entry address <A> is odd, which the record list reads as no entry address" "A=001001" \
    -ml hello.lst $out -ea 1001
case_ 0 "WARNING: Entry address <A> is not the address of a word in the generated file" "A=004000" \
    -ml hello.lst $out -ea 4000
case_ 1 "Error while parsing commandline:" "" -nosuch
case_ 1 "Undefined option at \"<X>\"" "X=-nosuch" -ml hello.lst -nosuch
case_ 1 "Error while parsing commandline option:" "" -ml hello.lst -cs
case_ 1 "Less than 1 arguments for option \"macro11listing\" at \"-ml\"" "" -ml
case_ 1 "No input file, need macro11listing or papertape" "" "-?"
case_ 1 "Duplicate input file, need either macro11listing or papertape" "" -ml hello.lst -pt hello.ptap
case_ 1 "No output file, need csourcefile" "" -ml hello.lst -cid helloCode
case_ 1 "No identifier for generated C-struct, need cRecordlistIdentifier" "" -ml hello.lst -cs out.c
# A refused identifier, for each reason.
refused="Identifier \"<X>\" for generated C-struct is not a valid C identifier:"
for reason in \
    "9lives=it is not an ASCII letter or underscore followed by letters, digits and underscores" \
    "__init=names that begin with two underscores, or an underscore and a capital letter, are reserved to the compiler" \
    "WDT_vect=avr-libc names the board's interrupt handlers *_vect, and the interrupt would jump into the data" \
    "class=it is a keyword of C or C++" \
    "PROGMEM=the generated file's header declares that name" \
    "setup=the Arduino core defines or calls a function of that name"; do
    case_ 1 "$refused ${reason#*=}; choose another identifier" "X=${reason%%=*}" -ml hello.lst -cs out.c \
        -cid "${reason%%=*}"
done
case_ 1 "Entry address \"<X>\" is not an octal number" "X=1008" -ml hello.lst $out -ea 1008
case_ 1 "Entry address \"<X>\" is outside 0 to 0177777" "X=200000" -ml hello.lst $out -ea 200000
case_ 1 "Loading of listing <P> failed." "P=missing.lst" -ml missing.lst $out
case_ 1 "Loading of papertape <P> failed." "P=missing.ptap" -pt missing.ptap $out
case_ 1 "ERROR: Error opening file <P>: <E>" "P=missing.lst E=No+such+file+or+directory" -ml missing.lst $out
case_ 1 "ERROR: Error opening file <P> for read: <E>" "P=missing.ptap E=No+such+file+or+directory" \
    -pt missing.ptap $out
case_ 1 "ERROR: Error reading file <P>: <E>" "P=. E=Is+a+directory" -ml . $out
case_ 1 "ERROR: Papertape Checksum error chksum = <X>" "X=09" -pt badend.ptap $out
case_ 1 "ERROR: Skipping mis-sized block with addr = " "" -pt short.ptap $out
case_ 1 "ERROR: Papertape ends inside the block at file offset <N>" "N=8" -pt cut_inside.ptap $out
case_ 1 "ERROR: Papertape <P> holds no block of the absolute-loader format" "P=empty.ptap" -pt empty.ptap $out
case_ 1 "ERROR: Papertape <P> holds no block of the absolute-loader format; it looks like a listing: give it with -ml" \
    "P=hello.lst" -pt hello.lst $out
case_ 1 "ERROR: File <P> holds no line of a MACRO-11 listing; it looks like a paper tape: give it with -pt" \
    "P=hello.ptap" -ml hello.ptap $out
case_ 1 "ERROR: File <P> holds no line of a MACRO-11 listing; it looks like an object module: link it with LINK /LDA, then give the tape with -pt" \
    "P=module.obj" -ml module.obj $out
case_ 1 "ERROR: Papertape <P> is an object module, not an absolute-loader tape; link it with LINK /LDA first" \
    "P=module.obj" -pt module.obj $out
case_ 1 "Can not find entry address label \"<L>\" in listing <P>." "L=begin P=hello.lst" \
    -ml hello.lst $out -ea begin
# The close labels themselves differ from the one asked for; the golden cases show them.
case_ 1 "Can not find entry address label \"<L>\" in listing <P> (close: " "L=WAT P=hello.lst" \
    -ml hello.lst $out -ea WAT
case_ 1 "Symbolic entry address albel not supported for papertape <P>" "P=hello.ptap" \
    -pt hello.ptap $out -ea START
case_ 1 "Papertape defines entry address, cmdline override not allowed" "" -pt hello.ptap $out -ea 2000
case_ 1 "Output file \"<P>\" would overwrite the input file" "P=./hello.lst" \
    -ml hello.lst -cs ./hello.lst -cid helloCode
case_ 1 "Could not open file \"<P>\" for writing: <E>." "P=nodir/out.c E=No+such+file+or+directory" \
    -ml hello.lst -cs nodir/out.c -cid x
[ -w /dev/full ] &&
    case_ 1 "Could not write file \"<P>\": " "P=/dev/full" -ml hello.lst -cs /dev/full -cid x
SOURCE_DATE_EPOCH=soon case_ 1 "Invalid SOURCE_DATE_EPOCH \"<X>\"" "X=soon" -ml hello.lst $out

# Standard output that cannot be written: the file is written, the status is 1.
"$recmint" -ml hello.lst $out >/dev/full 2>stderr
[ $? -eq 1 ] || fail "status not 1 with standard output on /dev/full"
grep -qF "recmint: write error on standard output: No space left on device" stderr ||
    fail "no write error on standard output"
documented "recmint: write error on standard output:"

# Memory does not grow with the listing: a million labels, the entry label among them,
# convert under a limit that a small conversion fits in (a sanitized build fits in none:
# skipped there). Running out of memory itself is shown by the program's own tests.
awk 'BEGIN { for (k = 0; k < 1000000; ++k)
    printf "%8d %06o %06o          L%d:   .WORD 0\n", k + 1, (2 * k) % 65536, k % 65536, k }' >labels.lst
if (ulimit -v 24576 && "$recmint" -ml hello.lst $out >/dev/null 2>&1); then
    (ulimit -v 24576 && exec "$recmint" -ml labels.lst -cs out.c -cid x -ea l999999) >/dev/null 2>stderr
    [ $? -eq 0 ] || fail "a million labels do not convert in 24 MiB"
fi
documented "Out of memory"

exit $failed
