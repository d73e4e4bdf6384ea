#!/usr/bin/env bash
# Messung: die Textseite des Hauptfensters mit einer Seite von 5 MB ohne
# Bildschirm treiben (Einfügen, Neuformatierung, Konvertieren, Kopieren,
# Größe ändern, Registerwechsel) und die Zeiten und längsten Pausen ausgeben,
# in beiden Modi; daneben seitenmantel-cli mit derselben Seite.
#
# Aufruf: bash bench/textseite.sh [Bauordner] [MB]
#   Bauordner  Release-Build (Vorgabe: build-rel), wird gebaut
#   MB         Größe der Seite (Vorgabe: 5)
set -euo pipefail
cd "$(dirname "$0")/.."
bauordner=${1:-build-rel}
mb=${2:-5}
cmake -S . -B "$bauordner" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nice -n 10 cmake --build "$bauordner" -j2 --target messung_textseite seite_erzeugen \
    seitenmantel-cli >/dev/null
echo "Last der Maschine: $(cut -d' ' -f1-3 /proc/loadavg) (Kerne: $(nproc))"
seite=$(mktemp)
trap 'rm -f "$seite"' EXIT
"$bauordner/bench/seite_erzeugen" realistisch "$mb" >"$seite"
for modus in js html; do
    QT_QPA_PLATFORM=offscreen "$bauordner/bench/messung_textseite" "$mb" "$modus" 2>/dev/null
    # Das Beste aus drei Läufen: die Kommandozeile liest, codiert und schreibt.
    beste=
    for _ in 1 2 3; do
        start=$(date +%s%N)
        "$bauordner/seitenmantel-cli" -m "$modus" <"$seite" >/dev/null
        ms=$((($(date +%s%N) - start) / 1000000))
        [[ -z $beste || $ms -lt $beste ]] && beste=$ms
    done
    printf '%-32s %7d ms\n\n' "seitenmantel-cli -m $modus" "$beste"
done
