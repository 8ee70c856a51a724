# bash completion for recmint. Completes the options, written with any of the prefixes
# -, -- and /, and the value after each option: listings after -ml, paper tapes after
# -pt, C files after -cs, and after -ea the labels of the listing named before it.
# Option names are matched in any letter case, as recmint does.

# _recmint_option WORD: prints the long name of the option that WORD names, or nothing.
_recmint_option()
{
    local name=${1,,}
    case $name in
        --?*) name=${name#--} ;;
        -?* | /?*) name=${name#?} ;;
        *) return 0 ;;
    esac
    case $name in
        '?' | help) echo help ;;
        ml | macro11listing) echo macro11listing ;;
        pt | papertape) echo papertape ;;
        cs | csourcefile) echo csourcefile ;;
        cid | crecordlistidentifier) echo crecordlistidentifier ;;
        ea | entryaddress) echo entryaddress ;;
    esac
}

# _recmint_reply CURRENT CANDIDATE...: the candidates that begin with CURRENT. No
# compgen -W here: it would expand the $ that MACRO-11 labels may hold.
_recmint_reply()
{
    local current=$1 candidate
    shift
    COMPREPLY=()
    for candidate; do
        [[ $candidate == "$current"* ]] && COMPREPLY+=("$candidate")
    done
    return 0
}

# _recmint_label_reply CURRENT LABEL...: the labels that begin with CURRENT, the word as
# typed, quoted so that the command line carries them unchanged: a label may hold a $,
# which the shell would expand. Within single quotes a label needs nothing; within double
# quotes or none, the $ takes a backslash, the only character of a label that needs one.
# The word's opening quote and backslashes are undone before it is compared; the shell
# keeps the opening quote and adds the closing one.
_recmint_label_reply()
{
    local current=$1 quote='' i
    shift
    case $current in
        \'*) quote=\' current=${current#\'} ;;
        \"*) quote=\" current=${current#\"} ;;
    esac
    [ "$quote" = \' ] || current=${current//\\/}
    _recmint_reply "$current" "$@"
    [ "$quote" = \' ] && return 0
    for i in "${!COMPREPLY[@]}"; do
        COMPREPLY[i]=${COMPREPLY[i]//\$/\\\$}
    done
    return 0
}

# _recmint_options CURRENT: the option names that begin with CURRENT in any letter case,
# with its prefix: short names with -, long names with --, both with /.
_recmint_options()
{
    local current=${1,,} name
    local -a short=('?' ml pt cs cid ea)
    local -a long=(help macro11listing papertape csourcefile crecordlistidentifier entryaddress)
    local -a names=()
    case $current in
        /*)
            for name in "${short[@]}" "${long[@]}"; do names+=("/$name"); done ;;
        *)
            for name in "${short[@]}"; do names+=("-$name"); done
            for name in "${long[@]}"; do names+=("--$name"); done ;;
    esac
    _recmint_reply "$current" "${names[@]}"
}

# _recmint_files CURRENT EXTENSION...: the directories, and the files with one of the
# extensions, whose names begin with CURRENT.
_recmint_files()
{
    local current=$1 extension
    shift
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -d -- "$current")
    for extension; do
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -X "!*.$extension" -- "$current")
    done
}

# _recmint_labels LISTING: the labels that the listing defines, one per line. A code line
# begins with a blank; its numbers (line, address, words, bytes) come first, then the
# source, whose first words are its labels. Reading ends at the symbol table.
_recmint_labels()
{
    [ -f "$1" ] && [ -r "$1" ] || return 0
    awk '
        /^Symbol table/ { exit }
        /^[ \t]/ {
            sub(/\r$/, "")
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^[0-9]/) continue
                if ($i !~ /^[A-Za-z_.$][A-Za-z0-9_.$]*::?$/) break
                sub(/:+$/, "", $i)
                print $i
            }
        }' "$1" 2>/dev/null | sort -u
}

# _recmint_listing_path: the listing named by the words before the current one (the
# later one when there are two), with its quotes, backslash escapes and leading ~ undone.
_recmint_listing_path()
{
    local i path=
    for ((i = 1; i < COMP_CWORD - 1; i++)); do
        [ "$(_recmint_option "${COMP_WORDS[i]}")" = macro11listing ] && path=${COMP_WORDS[i + 1]}
    done
    path=${path#[\"\']} path=${path%[\"\']}
    path=${path//\\/}
    printf '%s' "${path/#\~/$HOME}"
}

_recmint()
{
    local current=${COMP_WORDS[COMP_CWORD]} previous=
    [ "$COMP_CWORD" -gt 1 ] && previous=$(_recmint_option "${COMP_WORDS[COMP_CWORD - 1]}")
    case $previous in
        macro11listing) _recmint_files "$current" lst LST ;;
        papertape) _recmint_files "$current" ptap PTAP ptp PTP bin BIN bic BIC lda LDA ;;
        csourcefile) _recmint_files "$current" c inc ;;
        crecordlistidentifier) COMPREPLY=() ;;
        entryaddress)
            local -a labels
            mapfile -t labels < <(_recmint_labels "$(_recmint_listing_path)")
            _recmint_label_reply "$current" "${labels[@]}" ;;
        *) _recmint_options "$current" ;;
    esac
    return 0
}

complete -F _recmint recmint
