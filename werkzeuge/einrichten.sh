#!/usr/bin/env bash
# Prüft die Debian-Pakete, die Bau, Programm und Tests brauchen, und
# installiert fehlende (nur als root; sonst wird die apt-get-Zeile genannt).
set -euo pipefail

PAKETE=(
    build-essential cmake ninja-build pkg-config
    clang clang-tidy libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev nettle-dev libssl-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    qt6-translations-l10n
    desktop-file-utils
    help2man dpkg-dev lintian man-db
    fonts-liberation fonts-dejavu-core
    xvfb xauth
    chromium
    strace e2fsprogs mount util-linux perl-base
)
# Node.js kann auch aus einer anderen Quelle stammen; nur wenn es fehlt, Debians Pakete.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    PAKETE+=(nodejs npm)
fi

fehlend=()
for p in "${PAKETE[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        fehlend+=("$p")
    fi
done

if ((${#fehlend[@]} == 0)); then
    exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
    echo "Installiere fehlende Pakete: ${fehlend[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends "${fehlend[@]}"
else
    echo "Es fehlen Debian-Pakete. Bitte als root ausführen:" >&2
    echo "  apt-get install -y ${fehlend[*]}" >&2
    exit 1
fi
