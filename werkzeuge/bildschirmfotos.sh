#!/usr/bin/env bash
# Rendert die Fenster ohne Bildschirm als PNG: bash werkzeuge/bildschirmfotos.sh [Bauordner]
# Die Bilder liegen danach in <Bauordner>/bildschirmfotos/.
set -euo pipefail
cd "$(dirname "$0")/.."
bauordner=${1:-build}
cmake -S . -B "$bauordner" -G Ninja >/dev/null
cmake --build "$bauordner" -j2 --target bildschirmfotos
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
    "$bauordner/tests/oberflaeche/bildschirmfotos" "$bauordner/bildschirmfotos"
