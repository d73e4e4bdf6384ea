#!/usr/bin/env bash
# Einrichten, mit AddressSanitizer und UBSan nach build-test/ bauen, alle Tests
# ausführen; das Paket und die Systemtests gegen dessen Programm; dann die
# Engine-Tests ohne Kopie-Elision, ohne Vektorbefehle und mit SSE2 allein, und
# eine Minute Fuzzen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash werkzeuge/einrichten.sh
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEITENMANTEL_SANITIZER=ON \
    -DSEITENMANTEL_BENCH=OFF -DSEITENMANTEL_STRENG=ON
cmake --build build-test
(
    export QT_QPA_PLATFORM=offscreen
    cd build-test
    ctest --output-on-failure "$@"
)

# Keine Funktion der Engine über 60 Zeilen.
bash werkzeuge/funktionslaenge.sh build-test

# Das Debian-Paket aus einem Release-Bau: lintian; als root installieren,
# prüfen und wieder entfernen. Derselbe Bau übersetzt alles, Tests und
# Messungen eingeschlossen, mit -Werror: mit -O2 warnt gcc anders als ohne.
cmake -S . -B build-paket -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEITENMANTEL_STRENG=ON \
    -DSEITENMANTEL_TESTS=ON -DSEITENMANTEL_BENCH=ON
cmake --build build-paket
cmake --build build-paket --target package
bash tests/installation/paket.sh build-paket/seitenmantel_*.deb

# Systemtests gegen dieses Programm: Lesen in 64-KiB-Stücken, Abbruch an jedem
# Systemaufruf, Angriffe über Links als root, Absturz eines ext4. Alle laufen
# durch, bevor ein Fehler den Lauf beendet.
cmake -S tests/system -B build-paket/systemtests -G Ninja \
    -DSEITENMANTEL_CLI="$PWD/build-paket/seitenmantel-cli"
cmake --build build-paket/systemtests
ctest --test-dir build-paket/systemtests --output-on-failure

# Kein Ergebnis der Engine darf davon abhängen, dass der Compiler eine Kopie weglässt.
# Dieser Bau hat eine Homepage: der Hinweis in den Seiten trägt dann ihren Link.
cmake -S . -B build-ohne-elision -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DSEITENMANTEL_OHNE_ELISION=ON -DSEITENMANTEL_OBERFLAECHE=OFF -DSEITENMANTEL_BENCH=OFF \
    -DSEITENMANTEL_HOMEPAGE_URL=https://seitenmantel.example.org/ \
    -DSEITENMANTEL_KONTAKT_MAIL=kontakt@seitenmantel.example.org
cmake --build build-ohne-elision --target test_codierung test_fuzz
build-ohne-elision/tests/codierung/test_codierung --gtest_brief=1
build-ohne-elision/tests/fuzz/test_fuzz --gtest_brief=1

# Jeder Vektorweg hat einen Weg ohne (portabel) und einen mit SSE2 allein, den
# ein Prozessor ohne SSSE3 nimmt: beide laufen hier durch dieselben Tests. Der
# portable Bau lässt auch die übrigen schnellen Wege aus: so kommen alle Tests
# einmal ganz über die einfachen Wege.
for stufe in portabel sse2; do
    schnell=ON
    [[ $stufe == portabel ]] && schnell=OFF
    cmake -S . -B "build-$stufe" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEITENMANTEL_VEKTOREN=$stufe \
        -DSEITENMANTEL_SCHNELLWEGE=$schnell -DSEITENMANTEL_OBERFLAECHE=OFF -DSEITENMANTEL_BENCH=OFF
    cmake --build "build-$stufe" --target test_codierung test_fuzz
    "build-$stufe/tests/codierung/test_codierung" --gtest_brief=1
    "build-$stufe/tests/fuzz/test_fuzz" --gtest_brief=1
done

bash werkzeuge/fuzzen.sh 60
