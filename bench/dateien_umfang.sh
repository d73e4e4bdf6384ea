#!/usr/bin/env bash
# Messung: ganze Webauftritte umwandeln und zurücksetzen, 2000 Seiten (im
# Mittel etwa 20 KB) und 20000 kleine Seiten (etwa 3 KB), auf der Platte und
# auf tmpfs, jeweils im selben Lauf verglichen mit "cp -r" desselben Baums.
# Ziele: auf tmpfs wandelt das Programm in höchstens der vierfachen Zeit der
# Kopie um; das Zurücksetzen braucht höchstens doppelt so lange wie das
# Umwandeln. Kein Test: läuft nicht im CI, Zeiten schwanken mit der Last.
#
# Aufruf: bash bench/dateien_umfang.sh [PROGRAMM] [UMFANG...]
#   PROGRAMM  Release-Build von seitenmantel-cli (Vorgabe: build-paket/seitenmantel-cli)
#   UMFANG    2000, 20000 (Vorgabe: beide)
# SEITENMANTEL_BENCH_RUNDEN (Vorgabe 3) Runden je Fall, die beste zählt;
# SEITENMANTEL_BENCH_PAUSE (Vorgabe 35) Sekunden Pause vor jeder Runde auf der
# Platte (siehe bench/dateien_baum.sh); SEITENMANTEL_BENCH_PLATTE (Vorgabe
# /var/tmp) Ordner auf der Platte. Als root wird ein eigenes tmpfs eingehängt,
# sonst /dev/shm genommen.
set -euo pipefail
cd "$(dirname "$0")/.."

programm=$(realpath -- "${1:-build-paket/seitenmantel-cli}")
shift || true
umfaenge=("$@")
((${#umfaenge[@]})) || umfaenge=(2000 20000)
runden=${SEITENMANTEL_BENCH_RUNDEN:-3}
pause=${SEITENMANTEL_BENCH_PAUSE:-35}
grenze_kopie=4
grenze_zurueck=2

if [[ ! -x $programm ]]; then
    echo "Programm $programm fehlt; bitte zuerst im Release-Modus bauen." >&2
    exit 2
fi

platte=$(mktemp -d "${SEITENMANTEL_BENCH_PLATTE:-/var/tmp}/seitenmantel-bench.XXXXXX")
eigenes_tmpfs=
if [[ $(id -u) == 0 ]]; then
    tmpfs=$(mktemp -d /tmp/seitenmantel-bench-tmpfs.XXXXXX)
    mount -t tmpfs -o size=8g tmpfs "$tmpfs"
    eigenes_tmpfs=$tmpfs
else
    tmpfs=$(mktemp -d /dev/shm/seitenmantel-bench.XXXXXX)
fi
aufraeumen() {
    rm -rf "$platte"
    if [[ -n $eigenes_tmpfs ]]; then
        umount "$eigenes_tmpfs" && rmdir "$eigenes_tmpfs"
    else
        rm -rf "$tmpfs"
    fi
}
trap aufraeumen EXIT

# Sekunden mit Millisekunden für einen Befehl; seine Ausgaben verworfen.
dauer() {
    local anfang ende
    anfang=$(date +%s.%N)
    "$@" >/dev/null
    ende=$(date +%s.%N)
    echo "$anfang $ende" | awk '{ printf "%.3f", $2 - $1 }'
}

kleiner() { echo "$1 $2" | awk '{ print ($2 < $1) ? $2 : $1 }'; }
faktor() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }
ueber() { awk -v f="$1" -v g="$2" 'BEGIN { exit !(f > g) }'; }

ergebnis=0
for umfang in "${umfaenge[@]}"; do
    case $umfang in
        2000) baum=(-v ordner=20 -v seiten=100) ;;
        20000) baum=(-v ordner=200 -v seiten=100 -v absaetze=2 -v spanne=5) ;;
        *) echo "Umfang $umfang unbekannt (2000 oder 20000)" >&2; exit 2 ;;
    esac
    for ort in platte tmpfs; do
        wurzel=${!ort}
        quelle=$wurzel/quelle-$umfang
        awk -f bench/baum_erzeugen.awk -v ziel="$quelle" "${baum[@]}"
        seiten=$(find "$quelle" -type f | wc -l)
        mb=$(($(du -sb "$quelle" | cut -f1) / 1000000))
        sync
        beste_kopie=1e9 beste_umw=1e9 beste_zurueck=1e9
        for ((r = 1; r <= runden; r++)); do
            [[ $ort == platte ]] && sleep "$pause"
            lauf=$wurzel/lauf-$umfang-$r
            t_kopie=$(dauer cp -r "$quelle" "$lauf")
            t_umw=$(dauer "$programm" -q -r "$lauf")
            sicherungen=$(find "$lauf" -name '*.~*' | wc -l)
            if ((sicherungen != seiten)); then
                echo "Fehler: $sicherungen Sicherungskopien statt $seiten" >&2
                exit 1
            fi
            t_zurueck=$(dauer "$programm" -q -r --zuruecksetzen "$lauf")
            if ! diff -r -q "$quelle" "$lauf" >/dev/null; then
                echo "Fehler: nach dem Zurücksetzen nicht der ursprüngliche Baum" >&2
                exit 1
            fi
            echo "  $umfang Seiten ($mb MB), $ort, Runde $r: cp -r $t_kopie s," \
                "Umwandeln $t_umw s, Zurücksetzen $t_zurueck s"
            beste_kopie=$(kleiner "$beste_kopie" "$t_kopie")
            beste_umw=$(kleiner "$beste_umw" "$t_umw")
            beste_zurueck=$(kleiner "$beste_zurueck" "$t_zurueck")
            rm -rf "$lauf"
        done
        f_umw=$(faktor "$beste_umw" "$beste_kopie")
        f_zurueck=$(faktor "$beste_zurueck" "$beste_umw")
        ziel_umw=""
        if [[ $ort == tmpfs ]]; then
            ziel_umw=" (Ziel höchstens $grenze_kopie)"
            ueber "$f_umw" "$grenze_kopie" && ergebnis=1
        fi
        ueber "$f_zurueck" "$grenze_zurueck" && ergebnis=1
        echo "$umfang Seiten, $ort: cp -r $beste_kopie s, Umwandeln $beste_umw s =" \
            "${f_umw} x cp -r$ziel_umw; Zurücksetzen $beste_zurueck s =" \
            "$f_zurueck x Umwandeln (Ziel höchstens $grenze_zurueck)"
        rm -rf "$quelle"
    done
done
exit $ergebnis
