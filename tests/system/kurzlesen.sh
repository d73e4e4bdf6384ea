#!/usr/bin/env bash
# Kurzes Lesen: jedes read() liefert höchstens 64 KiB (LD_PRELOAD-Bibliothek
# kurzlesen.c). Umwandeln an Ort und Stelle, Zurücksetzen, Filter (Eingabe aus
# einer Datei und aus einer Pipe) und --ausgabe müssen dann Byte für Byte
# dasselbe ergeben wie ohne Kappung, mit Exit-Code 0.
#
# Aufruf: bash tests/system/kurzlesen.sh PROGRAMM KURZLESEN.so
set -uo pipefail
source "$(dirname "$0")/gemeinsam.sh"

cli=$(realpath -- "$1")
shim=$(realpath -- "$2")
[[ -x $cli && -f $shim ]] || { echo "Aufruf: $0 PROGRAMM KURZLESEN.so" >&2; exit 2; }

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-kurzlesen.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT
protokoll=$arbeit/gekappt

# Seiten etwa 300 KB und 3 MB groß; die zweite auch als Filtereingabe über 1 MB.
seite_erzeugen "$arbeit/klein.htm" 300000 1
seite_erzeugen "$arbeit/gross.htm" 3000000 2

# lauf ART BEFEHL: im Ordner $arbeit/ART; mit ART "kurz" liest nur das
# Programm gekappt (nicht cat oder die Shell): das Protokoll zählt nur seine
# Lesevorgänge.
lauf() {
    local aufruf=$cli
    [[ $1 == kurz ]] && aufruf="env KURZLESEN_PROTOKOLL=$protokoll LD_PRELOAD=$shim $cli"
    (cd "$arbeit/$1" && cli=$aufruf bash -c "$2")
}

# Jeder Fall läuft einmal ohne ("voll") und einmal mit Kappung ("kurz") in einem
# eigenen Ordner mit frischen Kopien der Seiten; verglichen werden alle Dateien.
# Fall: Name, dann der Befehl (SEITE steht für die jeweilige Seite, $cli
# ungequotet für das Programm samt LD_PRELOAD).
faelle=(
    "umwandeln|\$cli SEITE"
    "umwandeln-html|\$cli -m html SEITE"
    "zweimal-umwandeln|\$cli SEITE && \$cli --erneut SEITE"
    "zuruecksetzen|\$cli SEITE && \$cli --zuruecksetzen SEITE"
    "zuruecksetzen-alle|\$cli SEITE && \$cli --erneut SEITE && \$cli --zuruecksetzen --alle SEITE"
    "filter-datei|\$cli < SEITE > aus.htm"
    "filter-pipe|cat SEITE | \$cli > aus.htm"
    "filter-pruefen|cat SEITE | \$cli --pruefen -m html > aus.htm"
    "ausgabe|\$cli -o aus.htm SEITE"
    "ausgabe-vorhanden|cp SEITE aus.htm && \$cli -o aus.htm SEITE"
)

for seite in klein gross; do
    for fall in "${faelle[@]}"; do
        name=${fall%%|*}
        befehl=${fall#*|}
        befehl=${befehl//SEITE/$seite.htm}
        declare -A rc=()
        for art in voll kurz; do
            rm -rf "${arbeit:?}/$art"
            mkdir "$arbeit/$art"
            cp "$arbeit/$seite.htm" "$arbeit/$art/"
            : >"$protokoll"
            lauf "$art" "$befehl" >"$arbeit/$art.aus" 2>"$arbeit/$art.fehler"
            rc[$art]=$?
        done
        kappungen=$(wc -l <"$protokoll")
        if [[ ${rc[voll]} != 0 ]]; then
            fehler "$seite/$name ohne Kappung: Exit-Code ${rc[voll]}: $(head -c 300 "$arbeit/voll.fehler")"
            continue
        fi
        if [[ ${rc[kurz]} == 0 ]]; then ok; else
            fehler "$seite/$name mit Kappung ($kappungen gekürzte Lesevorgänge): Exit-Code ${rc[kurz]}:" \
                "$(head -c 300 "$arbeit/kurz.fehler")"
        fi
        # Dieselben Dateien mit demselben Inhalt, auch die Sicherungskopien.
        if diff <(cd "$arbeit/voll" && find . -printf '%p %y %s\n' | sort) \
            <(cd "$arbeit/kurz" && find . -printf '%p %y %s\n' | sort) >"$arbeit/diff"; then
            ok
        else
            fehler "$seite/$name: mit Kappung andere Dateien oder Größen:" "$(cat "$arbeit/diff")"
        fi
        while IFS= read -r -d '' datei; do
            gleich "$arbeit/voll/$datei" "$arbeit/kurz/$datei" "$seite/$name: $datei mit Kappung anders"
        done < <(cd "$arbeit/voll" && find . -type f -print0)
        # Jede erste Sicherungskopie (der Seite, der vorhandenen Ausgabe) ist das
        # Original; nach dem Zurücksetzen auch die Seite.
        while IFS= read -r -d '' datei; do
            gleich "$arbeit/$seite.htm" "$datei" "$seite/$name: Sicherungskopie nicht das Original"
        done < <(find "$arbeit/kurz" -name "*.~htm" -print0)
        if [[ $name == zuruecksetzen* || $name == filter* || $name == ausgabe* ]]; then
            gleich "$arbeit/$seite.htm" "$arbeit/kurz/$seite.htm" "$seite/$name: Seite nicht das Original"
        fi
        if [[ $name == zuruecksetzen* ]]; then
            rest=$(find "$arbeit/kurz" -name "*.~*")
            if [[ -z $rest ]]; then ok; else fehler "$seite/$name: Sicherungskopie übrig: $rest"; fi
        fi
        echo "$seite/$name: $kappungen gekürzte Lesevorgänge"
        gesamt_kappungen=$((${gesamt_kappungen:-0} + kappungen))
    done
done

# Ohne eine einzige Kappung hätte der Test nichts geprüft.
if ((${gesamt_kappungen:-0} > 0)); then ok; else
    fehler "die Bibliothek hat kein Lesen gekürzt (LD_PRELOAD wirkungslos?)"
fi

abschluss kurzlesen
