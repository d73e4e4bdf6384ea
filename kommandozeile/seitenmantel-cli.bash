# Vervollständigung für seitenmantel-cli in der bash: Optionen, die Werte von
# --modus und --zeichensatz, sonst Dateien und Ordner.
_seitenmantel_cli() {
    local aktuell=${COMP_WORDS[COMP_CWORD]}
    local vorher=${COMP_WORDS[COMP_CWORD - 1]}
    case $vorher in
    -m | --modus)
        mapfile -t COMPREPLY < <(compgen -W 'js html js2 mail' -- "$aktuell")
        return
        ;;
    -z | --zeichensatz)
        mapfile -t COMPREPLY < <(compgen -W 'auto utf-8 windows-1252 iso-8859-15 iso-8859-2
            windows-1250 windows-1251 koi8-r shift_jis euc-jp gbk big5 euc-kr' -- "$aktuell")
        return
        ;;
    -n | --jeden | --hinweis-link | --nonce | --mail | --beschreibung | --betreff)
        return
        ;;
    -o | --ausgabe)
        mapfile -t COMPREPLY < <(compgen -f -- "$aktuell")
        return
        ;;
    esac
    if [[ $aktuell == -* ]]; then
        local optionen
        # Die Optionen stehen in der Hilfe des Programms selbst.
        optionen=$("$1" --help 2>/dev/null | grep -oE -- '(^|[ ,])--?[a-zA-Z][-a-zA-Z0-9]*' |
            tr -d ' ,' | sort -u)
        mapfile -t COMPREPLY < <(compgen -W "$optionen" -- "$aktuell")
        return
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$aktuell")
}
complete -o filenames -o bashdefault -F _seitenmantel_cli seitenmantel-cli
