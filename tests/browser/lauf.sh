#!/usr/bin/env bash
# Browsertest für ctest: holt die npm-Pakete (pakete.sh) und vergleicht dann alle Testseiten in
# allen Modi in Chromium.
# Aufruf: bash lauf.sh PFAD/ZU/seitenmantel-cli [weitere Argumente für vergleich.mjs]
set -euo pipefail
cli=$(realpath "$1")
shift
ergebnisse="$PWD/ergebnisse"
cd "$(dirname "$0")"
bash pakete.sh
exec node vergleich.mjs "$cli" --ergebnisse "$ergebnisse" "$@"
