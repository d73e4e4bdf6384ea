#!/usr/bin/env bash
# Keine Funktion der Engine über 60 Zeilen: clang-tidy prüft jede Datei in
# codierung/ (mit ihren Kopfdateien) nach den Übersetzungsbefehlen eines Baus.
# Aufruf: bash werkzeuge/funktionslaenge.sh [BAUORDNER]   (Vorgabe build-test)
set -euo pipefail
cd "$(dirname "$0")/.."
bau=${1:-build-test}
[[ -f $bau/compile_commands.json ]] || { echo "$bau/compile_commands.json fehlt" >&2; exit 2; }
konfig='{CheckOptions: [{key: readability-function-size.LineThreshold, value: 60}]}'
funde=$(for f in codierung/*.cpp; do
    clang-tidy -p "$bau" --quiet --checks='-*,readability-function-size' --config="$konfig" \
        --header-filter='codierung/.*' "$f" 2>/dev/null | grep 'exceeds recommended size' || true
done | sort -u)
if [[ -n $funde ]]; then
    echo "Funktionen über 60 Zeilen:" >&2
    echo "$funde" >&2
    exit 1
fi
echo "Keine Funktion in codierung/ über 60 Zeilen."
