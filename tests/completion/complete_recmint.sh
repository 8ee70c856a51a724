#!/usr/bin/env bash
# Drives recmint's bash completion as bash does on a TAB: loads the script, takes the
# function that `complete -p recmint` names, fills COMP_WORDS and COMP_CWORD from a
# command line and calls it, in a directory of listings, tapes and C files. Runs the
# completed command lines of labels that hold a $, to see the label reach recmint
# unchanged. Then has bash-completion find the script where recmint installs it, under a
# data directory.
#
#   complete_recmint.sh SOURCE_DIR
set -u
. "$(dirname "$0")/../require_tool.sh"
source=$(realpath "$1")

work=$(mktemp -d "${TMPDIR:-/tmp}/recmint-completion-XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 2
failed=0
fail() { echo "FAIL: $*"; failed=1; }

cp "$source/examples/hello.lst" "$source/tests/data/listings/countdown.lst" . || exit 2
mkdir sub && touch SHOUT.LST "two words.lst" notes.txt prog.ptap PROG.BIN out.c out.inc out.h || exit 2
# Labels with a $, one alone on its line, CRLF line ends; a local label, a name set with
# =, and a code line after the symbol table, none of them labels.
printf '%s\r\n' \
    '      1	001000	012700 	000101 		GO$1:	MOV	#101,R0' \
    '      2		000002 			TWO	=	2' \
    '      3					ALONE:' \
    '      4	001004	000000 			10$:	HALT' \
    'Symbol table' \
    '	001006	000000 			LATER:	HALT' >odd.lst

. "$source/completion/recmint.bash"
function=$(complete -p recmint 2>/dev/null | sed -n 's/^complete -F \([^ ]*\) recmint$/\1/p')
[ -n "$function" ] || { complete -p recmint; echo "FAIL: no completion function for recmint"; exit 1; }

# completes LINE REPLY...: TAB at the end of LINE (a trailing blank starts a new word)
# offers exactly the REPLYs, in any order.
completes() {
    local line=$1 actual expected
    shift
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1)) COMP_LINE=$line COMP_POINT=${#line}
    COMPREPLY=()
    "$function" recmint "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    actual=$(printf '%s\n' "${COMPREPLY[@]}" | sort)
    expected=$(printf '%s\n' "$@" | sort)
    [ "$actual" = "$expected" ] ||
        fail "'$line': expected [$(echo $expected)], got [$(echo $actual)]"
}

# The options, with each prefix and in any letter case.
completes 'recmint ' '-?' -ml -pt -cs -cid -ea --help --macro11listing --papertape --csourcefile \
    --crecordlistidentifier --entryaddress
completes 'recmint --' --help --macro11listing --papertape --csourcefile --crecordlistidentifier \
    --entryaddress
completes 'recmint -c' -cs -cid
completes 'recmint -M' -ml
completes 'recmint --PAP' --papertape
completes 'recmint /e' /ea /entryaddress
completes 'recmint /c' /cs /cid /csourcefile /crecordlistidentifier
completes 'recmint -ml hello.lst -? -e' -ea
completes 'recmint -x' 

# Files by kind after the options that take them, and directories.
completes 'recmint -ml ' countdown.lst hello.lst odd.lst SHOUT.LST 'two words.lst' sub
completes 'recmint /ML h' hello.lst
completes 'recmint -ml tw' 'two words.lst'
completes 'recmint --PAPERTAPE ' prog.ptap PROG.BIN sub
completes 'recmint -pt hello.lst -cs o' out.c out.inc
completes 'recmint -ml hello.lst -cid ' 

# Labels of the listing named before -ea; the later one of two.
completes 'recmint -ml hello.lst -cs out.c -ea ' DONE MSG NEXT START WAIT
completes 'recmint -ml countdown.lst -ml hello.lst -ea S' START
completes 'recmint --macro11listing countdown.lst /EntryAddress ' COUNT GO LOOP
completes 'recmint -ml odd.lst -ea ' ALONE 'GO\$1'
completes 'recmint -ml odd.lst -ea G' 'GO\$1'
completes 'recmint -ml odd.lst -ea GO\$' 'GO\$1'
completes 'recmint -ml odd.lst -ea "G' 'GO\$1'
completes "recmint -ml odd.lst -ea 'G" 'GO$1'
HOME=$work completes 'recmint -ml ~/hello.lst -ea ST' START
completes 'recmint -ea ' 
completes 'recmint -ml missing.lst -ea ' 
completes 'recmint -pt prog.ptap -ea ' 

# runs LINE ARGUMENT: TAB at the end of LINE offers one word; the command line it makes,
# with the closing quote that bash adds to a word begun with one, gives recmint exactly
# ARGUMENT as its last argument.
runs() {
    local line=$1 typed
    completes "$line" "${@:3}"
    typed=${COMP_WORDS[COMP_CWORD]}
    [ "${#COMPREPLY[@]}" -eq 1 ] || return 0
    local quote=${typed:0:1}
    [[ $quote == [\"\'] ]] || quote=
    local command="${line%"$typed"}$quote${COMPREPLY[0]}$quote"
    local received
    received=$(bash --norc -c 'recmint() { printf "%s\n" "${!#}"; }; '"$command")
    [ "$received" = "$2" ] || fail "'$command' gave recmint [$received], not [$2]"
}
runs 'recmint -ml odd.lst -cs out.c -ea G' 'GO$1' 'GO\$1'
runs 'recmint -ml odd.lst -ea GO\$' 'GO$1' 'GO\$1'
runs 'recmint -ml odd.lst -ea "G' 'GO$1' 'GO\$1'
runs "recmint -ml odd.lst -ea 'G" 'GO$1' 'GO$1'
runs 'recmint -ml hello.lst -ea ST' START START
[ $failed -eq 0 ] || exit 1

# bash-completion loads the script on the first TAB after recmint, from the directory
# that `cmake --install` puts it in under any of XDG_DATA_DIRS.
require_file /usr/share/bash-completion/bash_completion bash-completion
mkdir -p data/bash-completion/completions && cp "$source/completion/recmint.bash" data/bash-completion/completions/recmint ||
    exit 2
loaded=$(env -i HOME="$work" XDG_DATA_DIRS="$work/data" BASH_COMPLETION_USER_DIR="$work/none" bash --norc -c '
    complete -r recmint 2>/dev/null
    . /usr/share/bash-completion/bash_completion && __load_completion recmint && complete -p recmint')
[ "$loaded" = "complete -F $function recmint" ] || fail "bash-completion did not load it: '$loaded'"
exit $failed
