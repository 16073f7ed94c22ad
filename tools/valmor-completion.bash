# Bash completion for snaptool and atcheck: verbs, options, their values and the files each
# verb reads.
#
# The verbs and options come from the program's own `--help`, read the first time a shell
# completes for that program, so a verb or option the program gains completes with no edit
# here. The usage names an option's value by a word in capitals after it, and that word says
# what to offer: DIR a folder, NAME.EXT the files of that kind, FILE, PATH or PATTERN any file,
# SELECTION the named page sets. What only this file knows is the kind of file each verb reads.

# The usage read last, and the program it came from.
_valmor_usage_program=
declare -ga _valmor_verbs=()
# Options by verb ("-" for those of every verb), and the word naming each one's value by
# "verb option".
declare -gA _valmor_options=()
declare -gA _valmor_values=()

# Adds OPTION to the options of KEY, and PLACEHOLDER as its value unless it has one.
_valmor_add_option() {
    local key=$1 option=$2 placeholder=$3
    if [[ " ${_valmor_options[$key]-} " != *" $option "* ]]; then
        _valmor_options[$key]+=" $option"
    fi
    if [[ $placeholder =~ ^[A-Z#] && -z ${_valmor_values["$key $option"]-} ]]; then
        _valmor_values["$key $option"]=$placeholder
    fi
}

# Reads PROGRAM's usage into the tables above. A line under a heading "verbs:" that starts
# with two spaces and a word begins that verb's part; its options are those of its part. The
# options of lines outside every verb's part hold for every verb.
_valmor_read_usage() {
    local program=$1
    # A command typed as ~/bin/snaptool reaches us with its tilde as typed.
    # shellcheck disable=SC2088
    if [[ $program == "~/"* ]]; then
        program=$HOME/${program#"~/"}
    fi
    if [[ $program == "$_valmor_usage_program" ]]; then
        return
    fi
    _valmor_usage_program=$program
    _valmor_verbs=()
    _valmor_options=()
    _valmor_values=()

    local line section="" verb="" key word next i
    local -a words
    while IFS= read -r line; do
        if [[ $line =~ ^[^[:space:]].*:$ ]]; then
            section=${line%:}
            verb=""
            continue
        fi
        if [[ $section == verbs && $line =~ ^\ \ ([a-z][a-z0-9-]*) ]]; then
            verb=${BASH_REMATCH[1]}
            if [[ " ${_valmor_verbs[*]} " != *" $verb "* ]]; then
                _valmor_verbs+=("$verb")
            fi
        elif [[ $line =~ ^[^[:space:]] || $section != verbs ]]; then
            verb=""
        fi
        key=${verb:--}
        line=${line//[\[\]\(\)\{\}\|,\`\'\"]/ }
        read -ra words <<<"$line"
        for ((i = 0; i < ${#words[@]}; i++)); do
            word=${words[i]%[:.;]}
            next=${words[i + 1]-}
            if [[ $word =~ ^(-[A-Za-z0-9]|--[A-Za-z][A-Za-z0-9-]*)$ ]]; then
                _valmor_add_option "$key" "$word" "$next"
            fi
        done
    done < <("$program" --help 2>/dev/null)
}

# Offers the OPTIONS that begin with CUR and are not on the command line yet.
_valmor_complete_options() {
    local cur=$1 option i
    shift
    for option in "$@"; do
        for ((i = 1; i < COMP_CWORD; i++)); do
            if [[ ${COMP_WORDS[i]} == "$option" ]]; then
                continue 2
            fi
        done
        if [[ $option == "$cur"* ]]; then
            COMPREPLY+=("$option")
        fi
    done
}

# Offers the names below CUR that end in one of the EXTENSIONS (in any case; every file
# without any), and the folders to find them in.
_valmor_complete_files() {
    local cur=$1 name lowered extension
    shift
    local -a found
    compopt -o filenames 2>/dev/null
    mapfile -t found < <(compgen -f -- "$cur")
    for name in "${found[@]}"; do
        if (($# == 0)) || [[ -d $name ]]; then
            COMPREPLY+=("$name")
            continue
        fi
        lowered=${name,,}
        for extension in "$@"; do
            if [[ $lowered == *."${extension,,}" ]]; then
                COMPREPLY+=("$name")
                break
            fi
        done
    done
}

# Offers what the usage's word PLACEHOLDER names for an option's value.
_valmor_complete_value() {
    local placeholder=$1 cur=$2
    case $placeholder in
    DIR | FOLDER | *DIR)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        ;;
    SELECTION)
        mapfile -t COMPREPLY < <(compgen -W "ALL ODD EVEN" -- "$cur")
        ;;
    FILE | PATH | PATTERN | OUT)
        _valmor_complete_files "$cur"
        ;;
    *.*)
        _valmor_complete_files "$cur" "${placeholder##*.}"
        ;;
    esac
}

# The placeholder of OPTION's value for VERB, if it takes one.
_valmor_value_of() {
    local verb=$1 option=$2
    printf '%s' "${_valmor_values["$verb $option"]-${_valmor_values["- $option"]-}}"
}

# The extensions of the files VERB reads; none for a verb this file does not know.
_valmor_verb_files() {
    case $1 in
    info | text | render | pdf | grep) echo "vfp vpz" ;;
    expand) echo "vpz" ;;
    picture) echo "bmp ico emf wmf" ;;
    esac
}

_snaptool() {
    local cur=${COMP_WORDS[COMP_CWORD]}
    COMPREPLY=()
    _valmor_read_usage "${COMP_WORDS[0]}"
    if ((COMP_CWORD == 1)); then
        if [[ $cur == -* ]]; then
            mapfile -t COMPREPLY < <(compgen -W "--help --version" -- "$cur")
        else
            mapfile -t COMPREPLY < <(compgen -W "${_valmor_verbs[*]}" -- "$cur")
        fi
        return
    fi

    local verb=${COMP_WORDS[1]} placeholder
    placeholder=$(_valmor_value_of "$verb" "${COMP_WORDS[COMP_CWORD - 1]}")
    if ((COMP_CWORD > 2)) && [[ -n $placeholder ]]; then
        _valmor_complete_value "$placeholder" "$cur"
        return
    fi
    if [[ $cur == -* ]]; then
        # shellcheck disable=SC2086 # the lists are words
        _valmor_complete_options "$cur" ${_valmor_options[$verb]-} ${_valmor_options[-]-}
        return
    fi
    # grep's first word that is no option nor an option's value is its pattern.
    if [[ $verb == grep ]]; then
        local i word skip=0
        for ((i = 2; i < COMP_CWORD; i++)); do
            word=${COMP_WORDS[i]}
            if ((skip)); then
                skip=0
            elif [[ $word == -* ]]; then
                [[ -n $(_valmor_value_of "$verb" "$word") ]] && skip=1
            else
                break
            fi
        done
        if ((i == COMP_CWORD)); then
            return
        fi
    fi
    local -a extensions
    read -ra extensions <<<"$(_valmor_verb_files "$verb")"
    _valmor_complete_files "$cur" "${extensions[@]}"
}

_atcheck() {
    local cur=${COMP_WORDS[COMP_CWORD]} placeholder
    COMPREPLY=()
    _valmor_read_usage "${COMP_WORDS[0]}"
    placeholder=$(_valmor_value_of - "${COMP_WORDS[COMP_CWORD - 1]}")
    if ((COMP_CWORD > 1)) && [[ -n $placeholder ]]; then
        _valmor_complete_value "$placeholder" "$cur"
        return
    fi
    # shellcheck disable=SC2086 # the list is words
    _valmor_complete_options "$cur" ${_valmor_options[-]-}
}

complete -F _snaptool snaptool
complete -F _atcheck atcheck
