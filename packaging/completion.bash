# bash completion for diriduzede and diriduzede-sim                -*- shell-script -*-

# The command words of the prompt, for -c.
_diriduzede_words='help angles baud configure dconfigure rules drules connect disconnect download firmware exit quit x'

# The long options a program's --help lists, "=" kept on those that take an
# argument in that form.
_diriduzede_options()
{
    local prog=${1/#\~/$HOME}
    "$prog" --help 2>/dev/null |
        sed -n 's/^ \{1,\}\(-[A-Za-z], \)\{0,1\}\(--[A-Za-z0-9][A-Za-z0-9-]*\)\(=\{0,1\}\).*/\2\3/p'
}

# The options of --help that take a value as the next word ("--com N").
_diriduzede_valued()
{
    local prog=${1/#\~/$HOME}
    "$prog" --help 2>/dev/null |
        sed -n 's/^ \{1,\}\(-[A-Za-z], \)\{0,1\}\(--[A-Za-z0-9][A-Za-z0-9-]*\) [A-Z].*/\2/p'
}

# File names for the word $1, sorted, hidden ones once a dot is typed. With
# endings after it ("hex ihx"): the files so ending, in any case, and the
# folders; every file when none so ending is there.
_diriduzede_files()
{
    local f e word=$1 IFS=$'\n'
    shift
    local -a kind=() folders=() other=()
    compopt -o filenames -o nosort 2>/dev/null
    for f in $(compgen -f -- "$word" | LC_ALL=C sort); do
        [[ ${f##*/} == . || ${f##*/} == .. ]] && continue
        [[ ${f##*/} == .* && ${word##*/} != .* ]] && continue
        if [[ -d $f ]]; then
            folders+=("$f")
            other+=("$f")
            continue
        fi
        for e in "$@"; do
            [[ ${f,,} == ?*.$e ]] && kind+=("$f") && continue 2
        done
        other+=("$f")
    done
    if ((${#kind[@]} > 0)); then
        COMPREPLY=("${kind[@]}" "${folders[@]}")
    else
        COMPREPLY=("${other[@]}")
    fi
}

# Names for --map FILE from the word $1: the folders and the maps already
# there (.svg, .geojson, .json), and the word itself made a map's name.
_diriduzede_maps()
{
    local f IFS=$'\n'
    local -a maps=()
    compopt -o filenames -o nosort 2>/dev/null
    for f in $(compgen -f -- "$1" | LC_ALL=C sort); do
        [[ ${f##*/} == . || ${f##*/} == .. ]] && continue
        [[ ${f##*/} == .* && ${1##*/} != .* ]] && continue
        if [[ -d $f || ${f,,} == *.svg || ${f,,} == *.geojson || ${f,,} == *.json ]]; then
            maps+=("$f")
        fi
    done
    if [[ -n $1 && $1 != */ && ${1##*/} != *.* && ! -e $1.svg ]]; then
        maps+=("$1.svg" "$1.geojson")
    fi
    COMPREPLY=("${maps[@]}")
}

# Sets cur to the word under completion and opt to the option it is the
# value of, if any ("--trace FILE" and "--trace=FILE" alike).
_diriduzede_place()
{
    cur=${COMP_WORDS[COMP_CWORD]}
    opt=
    ((COMP_CWORD > 0)) && opt=${COMP_WORDS[COMP_CWORD - 1]}
    if [[ $cur == = ]]; then
        cur=
    elif [[ $opt == = ]] && ((COMP_CWORD > 1)); then
        opt=${COMP_WORDS[COMP_CWORD - 2]}
    fi
}

_diriduzede()
{
    local cur opt IFS=$' \t\n'
    COMPREPLY=()
    _diriduzede_place
    case $opt in
    --check-config)
        _diriduzede_files "$cur" cfg
        return
        ;;
    --check-rules)
        _diriduzede_files "$cur" rules
        return
        ;;
    --check-firmware)
        _diriduzede_files "$cur" hex ihx
        return
        ;;
    --trace)
        _diriduzede_files "$cur"
        return
        ;;
    --map)
        _diriduzede_maps "$cur"
        return
        ;;
    -c | --command)
        COMPREPLY=($(compgen -W "$_diriduzede_words" -- "$cur"))
        return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_diriduzede_options "${COMP_WORDS[0]}")" -- "$cur"))
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    fi
}

_diriduzede_sim()
{
    local cur opt i IFS=$' \t\n'
    COMPREPLY=()
    # After "--": the command the simulator runs, and its own words.
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            if declare -F _command_offset >/dev/null; then
                _command_offset $((i + 1))
            elif ((COMP_CWORD == i + 1)); then
                COMPREPLY=($(compgen -c -- "${COMP_WORDS[COMP_CWORD]}"))
            else
                _diriduzede_files "${COMP_WORDS[COMP_CWORD]}"
            fi
            return
        fi
    done
    _diriduzede_place
    case $opt in
    --log | --banner-file | --save-firmware | --link)
        _diriduzede_files "$cur"
        return
        ;;
    --save-dir)
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --*)
        # A value that is no file: a number, a rate, a text.
        [[ " $(_diriduzede_valued "${COMP_WORDS[0]}" | tr '\n' ' ') " == *" $opt "* ]] && return
        ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$(_diriduzede_options "${COMP_WORDS[0]}") --" -- "$cur"))
    fi
}

complete -F _diriduzede diriduzede
complete -F _diriduzede_sim diriduzede-sim
