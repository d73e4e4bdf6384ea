#!/usr/bin/env bash
# Baut das libFuzzer-Ziel mit Clang nach build-fuzz/, vergleicht die Regionen
# der Scanner auf 20000 erzeugten Seiten mit parse5 (anderer Zufall:
# REGIONEN_STARTWERT), spielt die Fundstücke ab und fuzzt die Engine eine Weile
# (Sekunden als Argument, Vorgabe 60).
set -euo pipefail
cd "$(dirname "$0")/.."
dauer=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSEITENMANTEL_FUZZ=ON -DSEITENMANTEL_OBERFLAECHE=OFF -DSEITENMANTEL_BENCH=OFF \
    -DSEITENMANTEL_STRENG=ON
cmake --build build-fuzz --target fuzz_codierung regionen
ziel=build-fuzz/tests/fuzz/fuzz_codierung

# Die Regionen der Scanner gegen parse5 auf vielen erzeugten Seiten (ctest nimmt 500).
bash tests/browser/regionen.sh build-fuzz/tests/browser/regionen 20000 "${REGIONEN_STARTWERT:-31}"

# Einzeln übergeben gilt für die Fundstücke keine Längengrenze.
"$ziel" tests/fuzz/regression/*

# Auf einer Kopie des Korpus, damit neue Eingaben nicht im Repository landen.
rm -rf build-fuzz/korpus build-fuzz/funde
mkdir -p build-fuzz/korpus build-fuzz/funde
cp tests/fuzz/korpus/* build-fuzz/korpus/
if ! "$ziel" -max_total_time="$dauer" -max_len=4096 -timeout=30 -print_final_stats=1 \
    -dict=tests/fuzz/html.dict -artifact_prefix=build-fuzz/funde/ build-fuzz/korpus; then
    echo "Fuzzen: Absturz oder verletzte Eigenschaft; Eingabe in build-fuzz/funde/:" >&2
    ls build-fuzz/funde >&2
    echo "Sie gehört nach tests/fuzz/regression/." >&2
    exit 1
fi
