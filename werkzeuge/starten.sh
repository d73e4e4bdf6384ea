#!/usr/bin/env bash
# Einrichten, nach build/ bauen und das Programm starten.
set -euo pipefail
cd "$(dirname "$0")/.."
bash werkzeuge/einrichten.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build

if [[ -x build/seitenmantel ]]; then
    if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
        echo "Keine Anzeige gefunden. Ohne Bildschirm startet das Programm unter Xvfb:" >&2
        echo "  xvfb-run -a build/seitenmantel" >&2
        exit 1
    fi
    exec build/seitenmantel "$@"
fi
# Ohne Oberfläche: Beispielseite mit dem Kommandozeilenfilter umwandeln.
build/seitenmantel-cli < beispiele/beispielseite.htm
