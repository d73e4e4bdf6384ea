#!/usr/bin/env bash
# Einrichten, mit AddressSanitizer und UBSan nach build-test/ bauen, alle Tests ausführen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash werkzeuge/einrichten.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEITENMANTEL_SANITIZER=ON \
    -DSEITENMANTEL_BENCH=OFF
cmake --build build-test
export QT_QPA_PLATFORM=offscreen
cd build-test
ctest --output-on-failure "$@"
