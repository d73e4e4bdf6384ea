# shellcheck shell=bash
# Gemeinsames der Systemtests (mit "source" geladen): Zählung der Prüfungen,
# Vergleiche, Seiten erzeugen. Jedes Skript endet mit "NAME: N passed, N failed".

bestanden=0
gescheitert=0

# Überspringen: ctest wertet 77 als "übersprungen" (SKIP_RETURN_CODE).
ueberspringen() {
    echo "ÜBERSPRUNGEN: $*" >&2
    exit 77
}

ok() { bestanden=$((bestanden + 1)); }

fehler() {
    gescheitert=$((gescheitert + 1))
    echo "FEHLER: $*" >&2
}

# pruefe BESCHREIBUNG BEFEHL...: der Befehl muss gelingen.
pruefe() {
    local text=$1
    shift
    if "$@"; then ok; else fehler "$text"; fi
}

# gleich A B BESCHREIBUNG: beide Dateien Byte für Byte gleich.
gleich() {
    if cmp -s -- "$1" "$2"; then ok; else fehler "$3 ($1 und $2 unterscheiden sich)"; fi
}

abschluss() {
    echo "$1: $bestanden passed, $gescheitert failed"
    ((gescheitert == 0))
}

# Sicherungskopien einer Seite, neueste zuerst: a.htm -> a.~~htm a.~htm.
sicherungen() {
    local ordner name stamm endung
    ordner=$(dirname -- "$1")
    name=$(basename -- "$1")
    stamm=${name%.*}
    endung=${name##*.}
    find "$ordner" -maxdepth 1 -name "$stamm.~*" -printf '%f\n' |
        awk -v s="$stamm." -v e="$endung" '
            { t = substr($0, length(s) + 1); n = 0
              while (substr(t, n + 1, 1) == "~") n++
              if (substr(t, n + 1) == e && n > 0) print n "\t" $0 }' |
        sort -rn | cut -f2 | sed "s|^|$ordner/|"
}

# Zwischendateien des Programms unter einem Ordner.
zwischendateien() {
    find "$1" -name '*.seitenmantel-*'
}

# seite_erzeugen DATEI BYTES SAAT: eine Seite mit Kopf, Stil, Skript, Kommentaren,
# Umlauten, Links und Tabellen, etwa BYTES groß, je SAAT verschieden.
seite_erzeugen() {
    awk -v ziel="$1" -v groesse="$2" -v saat="$3" '
    function absatz(n,   s, i) {
        s = ""
        for (i = 0; i < n; i++) s = s woerter[int(rand() * nw) + 1] " "
        return s
    }
    BEGIN {
        srand(saat)
        nw = split("Seite Größe über Straße Mantel Quelltext Besucher Browser Übersicht " \
                   "Anfahrt Impressum Kontakt Preise und oder mit für die der das ein " \
                   "wir Sie heute 2024 42 Euro Zimmer Frühstück Küche Äpfel Wetter", woerter, " ")
        printf "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n" > ziel
        printf "<title>Seite %d</title>\n<style>\nbody { margin: 0 }\n</style>\n", saat > ziel
        printf "<script>\n// Menü\nfunction auf(id) { document.getElementById(id).hidden = false; }\n" > ziel
        printf "</script>\n</head>\n<body>\n<!-- Navigation -->\n" > ziel
        n = 200
        a = 0
        while (n < groesse) {
            z = sprintf("<h2>%s</h2>\n<p>%s <a href=\"s%d.htm?a=1&amp;b=2\">%s</a></p>\n",
                        absatz(3), absatz(40), a, absatz(2))
            if (a % 9 == 4) z = z sprintf("<table><tr><td>%s</td><td>%d &euro;</td></tr></table>\n", absatz(2), a)
            printf "%s", z > ziel
            n += length(z)
            a++
        }
        printf "</body>\n</html>\n" > ziel
        close(ziel)
    }'
}

# Prüfsumme jeder Datei und jedes Links unter einem Ordner (Name, Art, Inhalt
# oder Ziel, Rechte, Besitzer): zwei gleiche Listen heißen "nichts geändert".
abbild() {
    (
        cd "$1" || exit 1
        find . -printf '%p %y %m %U:%G %l\n' | sort
        find . -type f -print0 | sort -z | xargs -0r sha256sum
    )
}
