#!/usr/bin/env bash
# Messung: einen erzeugten Webauftritt (2000 Seiten, etwa 40 MB) mit
# Sicherungskopien umwandeln, im selben Lauf verglichen mit "cp -r" desselben
# Baums. Die Umwandlung darf höchstens viermal so lange dauern wie die Kopie.
# Jede Runde wandelt auch mit --ohne-pruefung um: der Anteil der Prüfung der
# Ergebnisse steht in der letzten Zeile je Modus.
#
# Aufruf: bash bench/dateien_baum.sh [PROGRAMM] [MODUS...]
#   PROGRAMM  Release-Build von seitenmantel-cli (Vorgabe: build/seitenmantel-cli)
#   MODUS     js, html, js2 (Vorgabe: js html)
# SEITENMANTEL_BENCH_RUNDEN (Vorgabe 3) Runden je Modus, SEITENMANTEL_BENCH_PAUSE
# (Vorgabe 35) Sekunden Pause vor jeder Umwandlung.
set -euo pipefail
cd "$(dirname "$0")/.."

programm=${1:-build/seitenmantel-cli}
shift || true
modi=("$@")
((${#modi[@]})) || modi=(js html)
runden=${SEITENMANTEL_BENCH_RUNDEN:-3}
grenze=4

if [[ ! -x $programm ]]; then
    echo "Programm $programm fehlt; bitte zuerst im Release-Modus bauen." >&2
    exit 2
fi

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-bench.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT

# Seiten wie aus einem Baukasten, im Mittel etwa 20 KB (bench/baum_erzeugen.awk).
awk -f bench/baum_erzeugen.awk -v ziel="$arbeit/quelle"

seiten=$(find "$arbeit/quelle" -type f | wc -l)
bytes=$(du -sb "$arbeit/quelle" | cut -f1)
echo "Baum: $seiten Seiten, $((bytes / 1000000)) MB"

# Sekunden mit Millisekunden für einen Befehl.
dauer() {
    local anfang ende
    anfang=$(date +%s.%N)
    "$@"
    ende=$(date +%s.%N)
    echo "$anfang $ende" | awk '{ printf "%.3f", $2 - $1 }'
}

# Rechenzeit eines Befehls in Sekunden, Benutzer und System zusammen und die
# des Benutzers allein: auf einem Rechner, den sich mehrere teilen, schwanken
# sie weniger als die verstrichene Zeit, die Benutzerzeit am wenigsten (die
# Prüfung kostet nur sie, das Dateisystem fast nur Systemzeit).
rechenzeit() {
    local TIMEFORMAT='%U %S'
    { time "$@" >/dev/null 2>&1; } 2>&1 | awk '{ printf "%.3f %.3f\n", $1 + $2, $1 }'
}

kleiner() {
    echo "$1 $2" | awk '{ print ($2 < $1) ? $2 : $1 }'
}

anteil() {
    echo "$1 $2" | awk '{ printf "%+.1f", ($1 / $2 - 1) * 100 }'
}

# Beste von mehreren Runden, jeweils auf einer frischen Kopie, beide aus dem
# Seitencache. Gelöscht wird erst am Ende, und vor jeder Runde wird gewartet:
# ext4 ohne Journal prüft beim Anlegen jede in den letzten 30 s freigewordene
# Inode einzeln, das Umschreiben der vorigen Runde (jede ersetzte Datei gibt
# eine frei) verzerrte sonst die nächste Messung.
pause=${SEITENMANTEL_BENCH_PAUSE:-35}

ergebnis=0
for modus in "${modi[@]}"; do
    beste_kopie=1e9
    declare -A zeit=([mit]=1e9 [ohne]=1e9) cpu=([mit]=1e9 [ohne]=1e9) benutzer=([mit]=1e9 [ohne]=1e9)
    for ((r = 1; r <= runden; r++)); do
        # Die Reihenfolge wechselt je Runde, damit keine Art stets als erste läuft.
        arten=(mit ohne)
        ((r % 2 == 0)) && arten=(ohne mit)
        for art in "${arten[@]}"; do
            lauf="$arbeit/lauf-$modus-$r-$art"
            if [[ $modus != "${modi[0]}" || $r -gt 1 || $art != "${arten[0]}" ]]; then sleep "$pause"; fi
            t_kopie=$(dauer cp -r "$arbeit/quelle" "$lauf")
            optionen=()
            [[ $art == ohne ]] && optionen=(--ohne-pruefung)
            t_anfang=$(date +%s.%N)
            read -r t_cpu t_benutzer < <(rechenzeit "$programm" -r --modus "$modus" "${optionen[@]}" "$lauf")
            t_umw=$(echo "$t_anfang $(date +%s.%N)" | awk '{ printf "%.3f", $2 - $1 }')
            sicherungen=$(find "$lauf" -name '*.~*' | wc -l)
            if ((sicherungen != seiten)); then
                echo "Fehler: $sicherungen Sicherungskopien statt $seiten" >&2
                exit 1
            fi
            echo "  $modus Runde $r ($art Prüfung): cp -r ${t_kopie} s, Umwandlung ${t_umw} s" \
                "(Rechenzeit ${t_cpu} s, davon Benutzer ${t_benutzer} s)"
            beste_kopie=$(kleiner "$beste_kopie" "$t_kopie")
            zeit[$art]=$(kleiner "${zeit[$art]}" "$t_umw")
            cpu[$art]=$(kleiner "${cpu[$art]}" "$t_cpu")
            benutzer[$art]=$(kleiner "${benutzer[$art]}" "$t_benutzer")
        done
    done
    # Die Kopie als Einheit; die Grenze gilt für die beste Runde beider.
    faktor=$(echo "${zeit[mit]} $beste_kopie" | awk '{ printf "%.2f", $1 / $2 }')
    echo "$modus: Umwandlung ${zeit[mit]} s, cp -r ${beste_kopie} s, Faktor $faktor (Grenze $grenze)"
    echo "$modus: ohne Prüfung ${zeit[ohne]} s; die Prüfung kostet" \
        "$(anteil "${zeit[mit]}" "${zeit[ohne]}") % der Zeit," \
        "$(anteil "${cpu[mit]}" "${cpu[ohne]}") % der Rechenzeit (${cpu[mit]} s statt ${cpu[ohne]} s)," \
        "$(anteil "${benutzer[mit]}" "${benutzer[ohne]}") % der Benutzerzeit" \
        "(${benutzer[mit]} s statt ${benutzer[ohne]} s)"
    unset zeit cpu benutzer
    if awk -v f="$faktor" -v g="$grenze" 'BEGIN { exit !(f > g) }'; then ergebnis=1; fi
done
exit $ergebnis
