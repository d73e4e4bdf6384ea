#!/usr/bin/env bash
# Regionen der Scanner gegen einen echten HTML-Parser (regionen.mjs); holt vorher die
# npm-Pakete (pakete.sh).
# Aufruf: bash regionen.sh PFAD/ZU/regionen [ANZAHL] [STARTWERT]
set -euo pipefail
programm=$(realpath "$1")
shift
cd "$(dirname "$0")"
bash pakete.sh
exec node regionen.mjs "$programm" "$@"
