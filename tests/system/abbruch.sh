#!/usr/bin/env bash
# Abbruch an jedem Systemaufruf: ein Zähllauf unter strace listet die
# Systemaufrufe eines Laufs; dann wird der Lauf für jeden von ihnen neu
# gestartet und dort mit SIGKILL beendet (strace -e inject=NAME:signal=KILL:when=K,
# K-ter Aufruf dieses Namens; strace zählt je Aufruf und Prozess). Nach jedem
# Abbruch kommt die gewöhnliche Wiederherstellung, und es wird geprüft:
#  - Umwandeln, Zurücksetzen und --alle: nach "--zuruecksetzen --alle SEITEN"
#    ist jede Seite Byte für Byte ihr Original, ohne Sicherungskopie und ohne
#    Zwischendatei (.seitenmantel-) daneben;
#  - erzwungenes Zurücksetzen einer nach dem Umwandeln geänderten Seite: jede
#    Fassung (Original und geänderte Seite) liegt als Seite oder Sicherungskopie
#    vor, keine Zwischendatei; derselbe Befehl noch einmal ergibt das Original
#    mit der geänderten Fassung in einer Sicherungskopie.
#
# Aufruf: bash tests/system/abbruch.sh PROGRAMM [SZENARIO...]
#   SZENARIO  umwandeln, zuruecksetzen, erzwingen, alle (Vorgabe: alle vier)
set -uo pipefail
source "$(dirname "$0")/gemeinsam.sh"

cli=$(realpath -- "${1:-}")
shift
[[ -x $cli ]] || { echo "Aufruf: $0 PROGRAMM [SZENARIO...]" >&2; exit 2; }
command -v strace >/dev/null || ueberspringen "strace fehlt (werkzeuge/einrichten.sh installiert es)"
szenarien=("$@")
((${#szenarien[@]})) || szenarien=(umwandeln zuruecksetzen erzwingen alle)

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-abbruch.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT

# Drei kleine Seiten (zwei Endungen) und eine geänderte Fassung der ersten,
# wie sie ein Seitengenerator nach dem Umwandeln schreibt.
seiten=(a.htm b.html c.htm)
mkdir "$arbeit/original"
seite_erzeugen "$arbeit/original/a.htm" 3000 11
seite_erzeugen "$arbeit/original/b.html" 5000 12
seite_erzeugen "$arbeit/original/c.htm" 2000 13
seite_erzeugen "$arbeit/a-geaendert.htm" 3500 14

sm() { "$cli" -q "$@" >/dev/null 2>&1; }

# Ausgangslage je Szenario im aktuellen Ordner (nicht unter strace).
ausgangslage() {
    cp "$arbeit"/original/* .
    case $1 in
        umwandeln) ;;
        zuruecksetzen)
            # a mit zwei Generationen, b und c mit einer.
            sm "${seiten[@]}" && sm --erneut a.htm ;;
        erzwingen)
            sm "${seiten[@]}" && cp "$arbeit/a-geaendert.htm" a.htm ;;
        alle)
            sm "${seiten[@]}" && sm --erneut a.htm && sm --erneut b.html ;;
    esac
}

befehl() {
    case $1 in
        umwandeln) echo "$cli ${seiten[*]}" ;;
        zuruecksetzen) echo "$cli --zuruecksetzen ${seiten[*]}" ;;
        erzwingen) echo "$cli --zuruecksetzen --erzwingen ${seiten[*]}" ;;
        alle) echo "$cli --zuruecksetzen --alle ${seiten[*]}" ;;
    esac
}

# Probleme des Ordners nach Abbruch und Wiederherstellung, eine Zeile je
# Problem; leer heißt in Ordnung.
zwischen_pruefen() {
    local z
    z=$(zwischendateien .)
    [[ -z $z ]] || echo "Zwischendatei übrig: $z"
}

# Nach "--zuruecksetzen --alle": jede Seite ihr Original, keine Sicherungskopie.
originale_pruefen() {
    local rc s rest
    sm --zuruecksetzen --alle "${seiten[@]}"
    rc=$?
    ((rc <= 1)) || echo "Wiederherstellung endete mit Exit-Code $rc"
    for s in "${seiten[@]}"; do
        cmp -s "$s" "$arbeit/original/$s" || echo "$s ist nicht das Original"
    done
    rest=$(find . -name '*.~*' | sort | tr '\n' ' ')
    [[ -z $rest ]] || echo "Sicherungskopien übrig: $rest"
    zwischen_pruefen
}

# Liegt DATEI als Seite S oder als eine ihrer Sicherungskopien vor?
fassung_da() {
    local s=$1 datei=$2 k
    for k in "$s" $(sicherungen "$s"); do
        cmp -s "$k" "$datei" && return 0
    done
    return 1
}

erzwingen_pruefen() {
    local s rc rest
    zwischen_pruefen
    fassung_da a.htm "$arbeit/original/a.htm" || echo "nach dem Abbruch: Original von a.htm verloren"
    fassung_da a.htm "$arbeit/a-geaendert.htm" || echo "nach dem Abbruch: geänderte a.htm verloren"
    for s in b.html c.htm; do
        fassung_da "$s" "$arbeit/original/$s" || echo "nach dem Abbruch: Original von $s verloren"
    done
    # Derselbe Befehl noch einmal bringt alles zu Ende; Seiten ohne
    # Sicherungskopie meldet er (Exit-Code 1) und lässt sie, wie sie sind.
    sm --zuruecksetzen --erzwingen "${seiten[@]}"
    rc=$?
    ((rc <= 1)) || echo "erneutes --erzwingen endete mit Exit-Code $rc"
    for s in "${seiten[@]}"; do
        cmp -s "$s" "$arbeit/original/$s" || echo "nach erneutem --erzwingen: $s ist nicht das Original"
    done
    local gefunden=0 k
    for k in $(sicherungen a.htm); do cmp -s "$k" "$arbeit/a-geaendert.htm" && gefunden=1; done
    ((gefunden)) || echo "nach erneutem --erzwingen: geänderte a.htm in keiner Sicherungskopie"
    rest=$(find . -name 'b.~*' -o -name 'c.~*' | sort | tr '\n' ' ')
    [[ -z $rest ]] || echo "nach erneutem --erzwingen: Sicherungskopien übrig: $rest"
    zwischen_pruefen
}

nachpruefen() {
    if [[ $1 == erzwingen ]]; then erzwingen_pruefen; else originale_pruefen; fi
}

# Abbruchstellen aus einem strace-Protokoll: "NAME K" je Systemaufruf, K die
# Nummer dieses Aufrufs unter gleichnamigen desselben Prozesses; doppelte
# (gleiche Stelle in zwei Fäden) nur einmal.
stellen() {
    awk '
        $2 ~ /^[a-z_0-9]+\(/ {
            name = $2; sub(/\(.*/, "", name)
            k = ++zahl[$1 " " name]
            if (!((name " " k) in schon)) { schon[name " " k] = 1; print name, k }
        }' "$1"
}

# Jeder Lauf beginnt auf einer Kopie derselben Ausgangslage (mit Zeitstempeln).
vorbereiten() {
    cp -a "$arbeit/vorlage-$1/." .
}

for szenario in "${szenarien[@]}"; do
    mkdir "$arbeit/vorlage-$szenario" && cd "$arbeit/vorlage-$szenario" || exit 1
    ausgangslage "$szenario"
    ordner=$arbeit/lauf
    # Zähllauf: ohne Abbruch muss der Befehl gelingen und das Erwartete tun.
    rm -rf "$ordner" && mkdir "$ordner" && cd "$ordner" || exit 1
    vorbereiten "$szenario"
    # shellcheck disable=SC2046
    strace -f -qq -o "$arbeit/zaehlung" $(befehl "$szenario") >/dev/null 2>"$arbeit/fehlerausgabe"
    rc=$?
    if ((rc == 0)); then ok; else
        fehler "$szenario ohne Abbruch: Exit-Code $rc: $(head -c 400 "$arbeit/fehlerausgabe")"
    fi
    probleme=$(nachpruefen "$szenario")
    if [[ -z $probleme ]]; then ok; else fehler "$szenario ohne Abbruch: $probleme"; fi

    mapfile -t punkte < <(stellen "$arbeit/zaehlung")
    getroffen=0
    falsch=0
    for ((n = 0; n < ${#punkte[@]}; n++)); do
        read -r name k <<<"${punkte[n]}"
        rm -rf "$ordner" && mkdir "$ordner" && cd "$ordner" || exit 1
        vorbereiten "$szenario"
        # In einer Unterschale, damit die Meldung "Killed" der Shell nicht erscheint.
        # shellcheck disable=SC2046
        rc=$( (strace -f -qq -o /dev/null -e "inject=$name:signal=KILL:when=$k" \
            $(befehl "$szenario") >/dev/null 2>&1; echo $?) 2>/dev/null)
        ((rc == 137)) && getroffen=$((getroffen + 1))
        probleme=$(nachpruefen "$szenario")
        if [[ -n $probleme ]]; then
            falsch=$((falsch + 1))
            # Die ersten Fehler ausführlich, mit dem Befehl, der sie nachstellt.
            if ((falsch <= 5)); then
                fehler "$szenario, Abbruch bei Aufruf $((n + 1)) von ${#punkte[@]} ($name Nr. $k):" \
                    "$probleme" $'\n'"  nachstellen (Ausgangslage $szenario): strace -f -e inject=$name:signal=KILL:when=$k" \
                    "$(befehl "$szenario")"
            else
                gescheitert=$((gescheitert + 1))
            fi
        else
            ok
        fi
    done
    cd "$arbeit" || exit 1
    echo "$szenario: ${#punkte[@]} Abbruchstellen, $getroffen davon abgebrochen, $falsch mit Fehler"
    # Nur Stellen, an denen der Lauf wirklich abbrach, prüfen etwas.
    if ((${#punkte[@]} > 0 && getroffen * 10 >= ${#punkte[@]} * 9)); then ok; else
        fehler "$szenario: nur $getroffen von ${#punkte[@]} Läufen brachen an der Stelle ab"
    fi
done

abschluss abbruch
