#!/usr/bin/env bash
# Misst an einem Ordner echter Seiten, wie viele in jedem Modus im Browser so aussehen wie vorher
# (Vergleich wie im Browsertest). Gehört nicht zu testen.sh: die Seiten liegen außerhalb des
# Projekts. Die npm-Pakete holt tests/browser/pakete.sh, Chromium werkzeuge/einrichten.sh.
# Aufruf: bash werkzeuge/korpus.sh ORDNER [PFAD/ZU/seitenmantel-cli] [--ergebnisse VERZ] [--modi M1,M2]
set -euo pipefail
wurzel=$(cd "$(dirname "$0")/.." && pwd)
if (($# < 1)); then
    echo "Aufruf: bash werkzeuge/korpus.sh ORDNER [PFAD/ZU/seitenmantel-cli] [--ergebnisse VERZ] [--modi M1,M2]" >&2
    exit 2
fi
ordner=$1
shift
cli=$wurzel/build/seitenmantel-cli
if (($# > 0)) && [[ $1 != --* ]]; then
    cli=$1
    shift
fi
if [[ ! -d $ordner ]]; then
    echo "Kein Ordner: $ordner" >&2
    exit 2
fi
if [[ ! -x $cli ]]; then
    echo "seitenmantel-cli fehlt: $cli" >&2
    echo "  bauen: cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build --target seitenmantel-cli" >&2
    exit 2
fi
bash "$wurzel/tests/browser/pakete.sh"
exec node "$wurzel/tests/browser/korpus.mjs" "$(realpath "$cli")" "$(realpath "$ordner")" "$@"
