#!/usr/bin/env bash
# Abbruch an jedem Systemaufruf: ein Zähllauf unter strace listet die
# Systemaufrufe eines Laufs; dann wird der Lauf für jeden von ihnen neu
# gestartet und dort mit einem Signal unterbrochen (strace -e
# inject=NAME:signal=SIG:when=K, K-ter Aufruf dieses Namens; strace zählt je
# Aufruf und Prozess).
#
# SIGKILL, danach die gewöhnliche Wiederherstellung:
#  - Umwandeln, Zurücksetzen und --alle: nach "--zuruecksetzen --alle SEITEN"
#    ist jede Seite Byte für Byte ihr Original, ohne Sicherungskopie und ohne
#    Zwischendatei (.seitenmantel-) daneben;
#  - erzwungenes Zurücksetzen einer nach dem Umwandeln geänderten Seite: jede
#    Fassung (Original und geänderte Seite) liegt als Seite oder Sicherungskopie
#    vor; derselbe Befehl noch einmal setzt die übrigen Seiten zurück und
#    verliert ebenso keine Fassung, ohne Zwischendatei.
# SIGTERM (Umwandeln und Zurücksetzen): der Lauf hört nach der laufenden Datei
# auf und räumt auf; Exit-Code 143 (oder 0, wenn er schon fertig war), jede
# Seite samt Sicherungskopien wie vor dem Lauf oder wie nach einem ganzen
# Lauf, keine Zwischendatei.
#
# Vor dem ersten Zugriff auf die Seiten (Laden der Bibliotheken, Argumente)
# ändert ein Abbruch nichts; von diesen Aufrufen zählt nur der erste.
#
# Aufruf: bash tests/system/abbruch.sh PROGRAMM [SZENARIO[:SIGNAL]...]
#   SZENARIO  umwandeln, zuruecksetzen, erzwingen, alle; SIGNAL KILL oder TERM
#   (Vorgabe: alle vier mit KILL, umwandeln und zuruecksetzen mit TERM)
set -uo pipefail
source "$(dirname "$0")/gemeinsam.sh"

cli=$(realpath -- "${1:-}")
shift
[[ -x $cli ]] || { echo "Aufruf: $0 PROGRAMM [SZENARIO[:SIGNAL]...]" >&2; exit 2; }
command -v strace >/dev/null || ueberspringen "strace fehlt (werkzeuge/einrichten.sh installiert es)"
laeufe=("$@")
((${#laeufe[@]})) || laeufe=(umwandeln zuruecksetzen erzwingen alle umwandeln:TERM zuruecksetzen:TERM)

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-abbruch.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT

# Drei kleine Seiten (zwei Endungen, zwei in einem Ordner, eine in einem
# zweiten) und eine geänderte Fassung der ersten, wie sie ein Seitengenerator
# nach dem Umwandeln schreibt.
seiten=(a.htm b.html u/c.htm)
mkdir -p "$arbeit/original/u"
seite_erzeugen "$arbeit/original/a.htm" 3000 11
seite_erzeugen "$arbeit/original/b.html" 5000 12
seite_erzeugen "$arbeit/original/u/c.htm" 2000 13
seite_erzeugen "$arbeit/a-geaendert.htm" 3500 14

sm() { "$cli" -q "$@" >/dev/null 2>&1; }

# Prüfsumme und Weg jeder Datei unter dem aktuellen Ordner, auch versteckter
# (Zwischendateien); über ein Muster der Shell statt find, das spart Prozesse.
shopt -s globstar dotglob nullglob
stand() {
    local f dateien=()
    for f in **; do [[ -f $f ]] && dateien+=("$f"); done
    ((${#dateien[@]} == 0)) || sha256sum -- "${dateien[@]}"
}

summe() { sha256sum <"$1" | cut -d' ' -f1; }
declare -A original=()
for s in "${seiten[@]}"; do original[$s]=$(summe "$arbeit/original/$s"); done
geaendert=$(summe "$arbeit/a-geaendert.htm")
originalstand=$(cd "$arbeit/original" && stand)

# Ausgangslage je Szenario im aktuellen Ordner (nicht unter strace).
ausgangslage() {
    cp -r "$arbeit"/original/. .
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

# Jede Prüfung schreibt eine Zeile je Problem; leer heißt in Ordnung.

zwischen_pruefen() {
    stand | sed -n 's/^[0-9a-f]*  \(.*\.seitenmantel-.*\)/Zwischendatei übrig: \1/p'
}

# Nach "--zuruecksetzen --alle": genau die Originale, sonst nichts im Ordner.
originale_pruefen() {
    local rc jetzt
    sm --zuruecksetzen --alle "${seiten[@]}"
    rc=$?
    ((rc <= 1)) || echo "Wiederherstellung endete mit Exit-Code $rc"
    jetzt=$(stand)
    [[ $jetzt == "$originalstand" ]] || diff <(echo "$originalstand") <(echo "$jetzt") |
        sed -n 's/^> /übrig oder anders: /p; s/^< /fehlt: /p'
}

# Seite oder Sicherungskopie von S mit der Prüfsumme P im Stand?
fassung_da() {
    local stamm=${1%.*} endung=${1##*.}
    grep -Eq "^$2  ($1|$stamm\.~+$endung)\$" <<<"$3"
}

erzwingen_pruefen() {
    local s rc jetzt
    # Gleich nach dem Abbruch (eine Zwischendatei darf noch liegen, sie ist
    # keine Fassung): jede Fassung als Seite oder Sicherungskopie.
    jetzt=$(stand)
    fassung_da a.htm "${original[a.htm]}" "$jetzt" || echo "nach dem Abbruch: Original von a.htm verloren"
    fassung_da a.htm "$geaendert" "$jetzt" || echo "nach dem Abbruch: geänderte a.htm verloren"
    for s in b.html u/c.htm; do
        fassung_da "$s" "${original[$s]}" "$jetzt" || echo "nach dem Abbruch: Original von $s verloren"
    done
    # Derselbe Befehl noch einmal bringt b und c zu Ende (Seiten ohne
    # Sicherungskopie meldet er mit Exit-Code 1 und lässt sie). Für a verliert
    # auch er keine Fassung: Welche in der Seite steht, hängt davon ab, wo der
    # Abbruch kam, denn ein fertiges erzwungenes Zurücksetzen (Original in der
    # Seite, geänderte Fassung als Kopie) sieht aus wie eine geänderte Seite, und
    # erzwungen wird sie wieder getauscht.
    sm --zuruecksetzen --erzwingen "${seiten[@]}"
    rc=$?
    ((rc <= 1)) || echo "erneutes --erzwingen endete mit Exit-Code $rc"
    jetzt=$(stand)
    for s in b.html u/c.htm; do
        grep -q "^${original[$s]}  $s\$" <<<"$jetzt" ||
            echo "nach erneutem --erzwingen: $s ist nicht das Original"
    done
    fassung_da a.htm "${original[a.htm]}" "$jetzt" ||
        echo "nach erneutem --erzwingen: Original von a.htm verloren"
    fassung_da a.htm "$geaendert" "$jetzt" ||
        echo "nach erneutem --erzwingen: geänderte a.htm verloren"
    grep -Eq "  (b|u/c)\.~" <<<"$jetzt" &&
        echo "nach erneutem --erzwingen: Sicherungskopien von b oder c übrig"
    zwischen_pruefen
}

# Stand einer Seite (sie und ihre Sicherungskopien) aus einem ganzen Stand.
seitenstand() {
    local stamm=${1%.*} endung=${1##*.}
    grep -E "  ($1|$stamm\.~+$endung)\$" <<<"$2"
}

# Nach SIGTERM, ohne Wiederherstellung: jede Seite wie vorher oder wie nach
# einem ganzen Lauf.
beendet_pruefen() {
    local rc=$1 jetzt s
    ((rc == 143 || rc == 0)) || echo "Exit-Code $rc statt 143"
    jetzt=$(stand)
    zwischen_pruefen
    for s in "${seiten[@]}"; do
        local teil
        teil=$(seitenstand "$s" "$jetzt")
        [[ $teil == "$(seitenstand "$s" "$vorherstand")" || $teil == "$(seitenstand "$s" "$nachherstand")" ]] ||
            echo "$s weder wie vor noch wie nach dem Lauf: $(echo "$teil" | cut -c60- | tr '\n' ' ')"
    done
}

nachpruefen() {
    if [[ $signal == TERM ]]; then beendet_pruefen "$1"
    elif [[ $szenario == erzwingen ]]; then erzwingen_pruefen
    else originale_pruefen; fi
}

# Abbruchstellen aus einem strace-Protokoll: "NAME K" je Systemaufruf, K die
# Nummer dieses Aufrufs unter gleichnamigen desselben Prozesses; doppelte
# (gleiche Stelle in zwei Fäden) nur einmal. Aufrufe vor dem ersten, der
# den Ordner oder eine Seite nennt, bis auf den ersten nach dem Start ausgelassen.
stellen() {
    awk -v muster="getcwd|$(IFS='|'; echo "${seiten[*]//./\\.}")" '
        $2 ~ /^[a-z_0-9]+\(/ {
            name = $2; sub(/\(.*/, "", name)
            k = ++zahl[$1 " " name]
            # An diesem execve, mit dem strace das Programm startet, greift keine Injektion.
            if (name == "execve" && k == 1) next
            if (!erster) erster = 1
            else if (!begonnen) { if ($0 !~ muster) next; begonnen = 1 }
            if (!((name " " k) in schon)) { schon[name " " k] = 1; print name, k }
        }' "$1"
}

# Ein Lauf in einer frischen Kopie der Ausgangslage, $arbeit/lauf; Exit-Code
# auf die Standardausgabe. In einer Unterschale, damit die Meldung "Killed"
# der Shell nicht erscheint.
neu_anlegen() {
    cd "$arbeit" && rm -rf lauf && cp -a "vorlage-$szenario" lauf && cd lauf || exit 1
}
unterbrochen() {
    # shellcheck disable=SC2046
    (strace -f -qq -o /dev/null "$@" $(befehl "$szenario") >/dev/null 2>&1; echo $?) 2>/dev/null
}

for lauf in "${laeufe[@]}"; do
    szenario=${lauf%%:*}
    signal=KILL
    [[ $lauf == *:* ]] && signal=${lauf#*:}
    if [[ ! -d $arbeit/vorlage-$szenario ]]; then
        mkdir "$arbeit/vorlage-$szenario" && cd "$arbeit/vorlage-$szenario" || exit 1
        ausgangslage "$szenario"
    fi
    vorherstand=$(cd "$arbeit/vorlage-$szenario" && stand)

    # Zähllauf: ohne Abbruch muss der Befehl gelingen und das Erwartete tun.
    neu_anlegen
    rc=$(unterbrochen -o "$arbeit/zaehlung")
    nachherstand=$(stand)
    if ((rc == 0)); then ok; else fehler "$lauf ohne Abbruch: Exit-Code $rc"; fi
    probleme=$(nachpruefen 0)
    if [[ -z $probleme ]]; then ok; else fehler "$lauf ohne Abbruch: $probleme"; fi

    mapfile -t punkte < <(stellen "$arbeit/zaehlung")
    getroffen=0
    falsch=0
    for ((n = 0; n < ${#punkte[@]}; n++)); do
        read -r name k <<<"${punkte[n]}"
        neu_anlegen
        rc=$(unterbrochen -e "inject=$name:signal=$signal:when=$k")
        [[ $signal == KILL ]] && ((rc == 137)) && getroffen=$((getroffen + 1))
        [[ $signal == TERM ]] && ((rc == 143)) && getroffen=$((getroffen + 1))
        nachpruefen "$rc" >"$arbeit/probleme"
        if [[ ! -s $arbeit/probleme ]]; then ok; continue; fi
        probleme=$(<"$arbeit/probleme")
        falsch=$((falsch + 1))
        # Die ersten Fehler ausführlich, mit dem Befehl, der sie nachstellt.
        if ((falsch <= 5)); then
            fehler "$lauf, Abbruch bei Stelle $((n + 1)) von ${#punkte[@]} ($name Nr. $k):" \
                "$probleme"$'\n'"  nachstellen (Ausgangslage $szenario):" \
                "strace -f -e inject=$name:signal=$signal:when=$k $(befehl "$szenario")"
        else
            gescheitert=$((gescheitert + 1))
        fi
    done
    cd "$arbeit" || exit 1
    echo "$lauf: ${#punkte[@]} Abbruchstellen, $getroffen davon abgebrochen, $falsch mit Fehler"
    # Nur Stellen, an denen der Lauf wirklich abbrach, prüfen etwas (mit TERM
    # endet der Lauf an der letzten Stelle regulär).
    if ((${#punkte[@]} > 0 && getroffen * 10 >= ${#punkte[@]} * 9)); then ok; else
        fehler "$lauf: nur $getroffen von ${#punkte[@]} Läufen brachen an der Stelle ab"
    fi
done

abschluss abbruch
