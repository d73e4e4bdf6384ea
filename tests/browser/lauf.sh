#!/usr/bin/env bash
# Browsertest für ctest: holt die npm-Pakete genau nach package-lock.json (nur wenn sich die
# Sperrdatei geändert hat) und vergleicht dann alle Testseiten in allen Modi in Chromium.
# Aufruf: bash lauf.sh PFAD/ZU/seitenmantel-cli [weitere Argumente für vergleich.mjs]
set -euo pipefail
cli=$(realpath "$1")
shift
ergebnisse="$PWD/ergebnisse"
cd "$(dirname "$0")"

stempel=node_modules/.seitenmantel-package-lock.json
if ! cmp -s package-lock.json "$stempel"; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
    cp package-lock.json "$stempel"
fi
exec node vergleich.mjs "$cli" --ergebnisse "$ergebnisse" "$@"
