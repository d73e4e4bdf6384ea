#!/usr/bin/env bash
# Messung: die Textseite des Hauptfensters mit einer Seite von 5 MB ohne
# Bildschirm treiben (Einfügen, Neuformatierung, Konvertieren, Kopieren,
# Größe ändern, Registerwechsel) und die Zeiten ausgeben, in beiden Modi.
#
# Aufruf: bash bench/textseite.sh [Bauordner] [MB]
#   Bauordner  Release-Build (Vorgabe: build-rel), wird gebaut
#   MB         Größe der Seite (Vorgabe: 5)
set -euo pipefail
cd "$(dirname "$0")/.."
bauordner=${1:-build-rel}
mb=${2:-5}
cmake -S . -B "$bauordner" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
nice -n 10 cmake --build "$bauordner" -j2 --target messung_textseite >/dev/null
echo "Last der Maschine: $(cut -d' ' -f1-3 /proc/loadavg) (Kerne: $(nproc))"
for modus in js html; do
    QT_QPA_PLATFORM=offscreen "$bauordner/bench/messung_textseite" "$mb" "$modus" 2>/dev/null
    echo
done
