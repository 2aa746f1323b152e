# bash completion for sondeur-dump: its options, then the files it analyses
# (.mp1, .mp2, .mp3, .wma, .wmv in any letter case) and folders.
_sondeur_dump() {
    local cur="${COMP_WORDS[COMP_CWORD]}"
    local prev="${COMP_WORDS[COMP_CWORD-1]}"
    local IFS=$'\n' candidate
    COMPREPLY=()
    case "$prev" in
        -j)
            COMPREPLY=($(compgen -W $'1\n2\n4\n8\n16' -- "$cur"))
            return
            ;;
        --max-picture-bytes)
            COMPREPLY=($(compgen -W $'500000\n16777216\n0' -- "$cur"))
            return
            ;;
        --codepage)
            COMPREPLY=($(compgen -W $'auto\nWINDOWS-1252\nWINDOWS-1250\nWINDOWS-1251\nKOI8-R\nWINDOWS-1253\nWINDOWS-1254\nWINDOWS-1257\nSHIFT_JIS\nGBK\nGB18030\nBIG5\nEUC-KR\nUTF-8' -- "$cur"))
            return
            ;;
        --save-picture | --spectrogram)
            compopt -o filenames 2>/dev/null
            for candidate in $(compgen -f -- "$cur"); do
                if [[ -d "$candidate" ]]; then COMPREPLY+=("$candidate"); continue; fi
                case "${candidate,,}" in *.png) COMPREPLY+=("$candidate") ;; esac
            done
            return
            ;;
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W $'--json\n--csv\n--problems\n--session\n--stream\n--decode\n-r\n-j\n--save-picture\n--spectrogram\n--max-picture-bytes\n--codepage\n--help' -- "$cur"))
        return
    fi
    compopt -o filenames 2>/dev/null
    for candidate in $(compgen -f -- "$cur"); do
        if [[ -d "$candidate" ]]; then COMPREPLY+=("$candidate"); continue; fi
        case "${candidate,,}" in *.mp[123] | *.wma | *.wmv) COMPREPLY+=("$candidate") ;; esac
    done
}
complete -F _sondeur_dump sondeur-dump
