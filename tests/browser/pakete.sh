#!/usr/bin/env bash
# Holt die npm-Pakete des Browservergleichs genau nach package-lock.json, nur wenn sich die
# Sperrdatei seit dem letzten Holen geändert hat.
set -euo pipefail
cd "$(dirname "$0")"
stempel=node_modules/.seitenmantel-package-lock.json
if ! cmp -s package-lock.json "$stempel"; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --loglevel=error
    cp package-lock.json "$stempel"
fi
