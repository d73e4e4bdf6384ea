#!/usr/bin/env bash
# Messung: seitenmantel-cli als Filter (Standardeingabe -> Standardausgabe),
# als ganzer Prozess, in jedem Modus auf einer erzeugten realistischen Seite
# und einer einzeiligen minifizierten Seite von je 20 MB; im selben Lauf
# daneben V8s escape() (node -e) auf denselben Bytes und auf Wunsch ein
# zweites Programm (etwa der alte Stand). Beste von 5 Runden, Ausgabe nach
# /dev/null. Dann der Spitzenspeicher (/usr/bin/time -v) auf 200 MB großen
# Seiten.
#
# Ziele: mindestens 600 MB/s und das Sechsfache von escape() in jedem Modus;
# Spitzenspeicher höchstens 1,1 x Eingabe + 64 MB. Exit 1, wenn ein Ziel
# verfehlt wird.
#
# Aufruf: bash bench/filter.sh [PROGRAMM] [VERGLEICH] [BAUORDNER]
#   PROGRAMM   Release-Build von seitenmantel-cli (Vorgabe: build/seitenmantel-cli)
#   VERGLEICH  ein zweites Programm für dieselben Messungen (Vorgabe: keins)
#   BAUORDNER  mit bench/seite_erzeugen (Vorgabe: Ordner von PROGRAMM)
# Umgebung: SEITENMANTEL_BENCH_MB (20), SEITENMANTEL_BENCH_SPEICHER_MB (200;
# 0 lässt die Speichermessung aus).
set -euo pipefail
cd "$(dirname "$0")/.."

programm=${1:-build/seitenmantel-cli}
vergleich=${2:-}
bauordner=${3:-$(dirname "$programm")}
erzeuger=$bauordner/bench/seite_erzeugen
mb=${SEITENMANTEL_BENCH_MB:-20}
speicher_mb=${SEITENMANTEL_BENCH_SPEICHER_MB:-200}
runden=5

for p in "$programm" "$erzeuger" ${vergleich:+"$vergleich"}; do
    if [[ ! -x $p ]]; then
        echo "Programm $p fehlt; bitte zuerst im Release-Modus bauen." >&2
        exit 2
    fi
done
command -v node >/dev/null || { echo "node fehlt" >&2; exit 2; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time fehlt (Paket time)" >&2; exit 2; }

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-filter.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT

declare -A modi=(
    [js]="-m js"
    [js-n3]="-m js -n 3"
    [js2]="-m js2"
    [html]="-m html"
    [html-loeschen]="-m html --kommentare-loeschen --ohne-zeilenumbruch"
    [mail]="-m mail"
)
reihenfolge=(js js-n3 js2 html html-loeschen mail)
escape='process.stdout.write(escape(require("fs").readFileSync(0, "latin1")))'

echo "Last der Maschine: $(cut -d' ' -f1-3 /proc/loadavg) (Kerne: $(nproc))"

# Beste Zeit in Sekunden von $runden Läufen: befehl < eingabe > /dev/null.
beste() {
    local eingabe=$1 best=1e9 anfang ende t
    shift
    for ((r = 0; r < runden; r++)); do
        anfang=$(date +%s.%N)
        "$@" <"$eingabe" >/dev/null
        ende=$(date +%s.%N)
        t=$(echo "$anfang $ende" | awk '{ printf "%.4f", $2 - $1 }')
        best=$(echo "$best $t" | awk '{ print ($2 < $1) ? $2 : $1 }')
    done
    echo "$best"
}

mbs() { echo "$1 $2" | awk '{ printf "%.0f", $1 / $2 / 1e6 }'; }

ergebnis=0
for art in realistisch einzeilig; do
    seite=$arbeit/$art.htm
    "$erzeuger" "$art" "$mb" >"$seite"
    bytes=$(stat -c %s "$seite")
    t_node=$(beste "$seite" node -e "$escape")
    v8=$(mbs "$bytes" "$t_node")
    echo
    echo "$art, $((bytes / 1000000)) MB: V8 escape() $v8 MB/s (${t_node} s)"
    printf '  %-14s %12s %10s %10s\n' Modus "MB/s" "x V8" ${vergleich:+"Vergleich"}
    for name in "${reihenfolge[@]}"; do
        # shellcheck disable=SC2086
        t=$(beste "$seite" "$programm" ${modi[$name]})
        neu=$(mbs "$bytes" "$t")
        faktor=$(echo "$t_node $t" | awk '{ printf "%.1f", $1 / $2 }')
        alt=""
        if [[ -n $vergleich ]]; then
            # shellcheck disable=SC2086
            alt="$(mbs "$bytes" "$(beste "$seite" "$vergleich" ${modi[$name]})") MB/s"
        fi
        printf '  %-14s %12s %10s %10s\n' "$name" "$neu" "$faktor" "$alt"
        if ((neu < 600)) || awk -v f="$faktor" 'BEGIN { exit !(f < 6) }'; then ergebnis=1; fi
    done
    rm -f "$seite"
done

if ((speicher_mb > 0)); then
    echo
    echo "Spitzenspeicher auf ${speicher_mb} MB (Grenze 1,1 x Eingabe + 64 MB):"
    for art in realistisch einzeilig; do
        seite=$arbeit/$art-gross.htm
        "$erzeuger" "$art" "$speicher_mb" >"$seite"
        bytes=$(stat -c %s "$seite")
        grenze=$(echo "$bytes" | awk '{ printf "%.0f", ($1 * 1.1 + 64 * 2^20) / 1024 }')
        for name in "${reihenfolge[@]}"; do
            zeile="  $art $name:"
            for p in "$programm" ${vergleich:+"$vergleich"}; do
                # shellcheck disable=SC2086
                kb=$(/usr/bin/time -f %M "$p" ${modi[$name]} <"$seite" 2>&1 >/dev/null | tail -1)
                zeile+=" $((kb / 1024)) MB"
                if [[ $p == "$programm" ]] && ((kb > grenze)); then ergebnis=1; fi
            done
            echo "$zeile (Grenze $((grenze / 1024)) MB)"
        done
        rm -f "$seite"
    done
fi
exit $ergebnis
