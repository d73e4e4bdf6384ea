#!/usr/bin/env bash
# Einrichten, nach build/ bauen und das Programm starten.
set -euo pipefail
cd "$(dirname "$0")/.."
bash werkzeuge/einrichten.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
# Nur, was hier startet: Programm (mit liesmich.txt daneben) und Kommandozeile.
# Tests, Fuzzing und Messungen baut werkzeuge/testen.sh.
ziele=(seitenmantel-cli)
if grep -q '^SEITENMANTEL_OBERFLAECHE:BOOL=ON' build/CMakeCache.txt; then
    ziele+=(seitenmantel liesmich)
fi
cmake --build build --target "${ziele[@]}"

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
