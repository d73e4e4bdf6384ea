#!/usr/bin/env bash
# Absturz: ein ext4 in einer Image-Datei über ein Loop-Gerät, darauf ein
# Webauftritt von einigen hundert Seiten, der mit Sicherungskopien umgewandelt
# wird; an ausgewählten Systemaufrufen, zu Zeiten mitten im Lauf und gleich
# nach dem Erfolg wird das Dateisystem abgeschaltet wie bei einem Stromausfall
# (ohne das Journal zu schreiben). Dann aushängen, fsck, wieder einhängen und
# prüfen:
#  - keine Seite leer, jede ihr Original oder ein vollständiges Ergebnis;
#  - jede Sicherungskopie vollständig das Original;
#  - nach dem Erfolg: jede Seite umgewandelt und gesichert (der Lauf meldet
#    Erfolg erst, wenn alles auf dem Datenträger ist);
#  - danach stellt "--zuruecksetzen --alle -r" jedes Original her, ohne
#    Sicherungskopie und Zwischendatei.
#
# Aufruf: bash tests/system/absturz.sh PROGRAMM ABSCHALTEN   (als root)
set -uo pipefail
source "$(dirname "$0")/gemeinsam.sh"

cli=$(realpath -- "${1:-}")
abschalten=$(realpath -- "${2:-}")
[[ -x $cli && -x $abschalten ]] || { echo "Aufruf: $0 PROGRAMM ABSCHALTEN" >&2; exit 2; }
[[ $(id -u) == 0 ]] || ueberspringen "der Absturztest braucht root (Loop-Gerät, mount)"
[[ -e /dev/loop-control ]] || ueberspringen "keine Loop-Geräte (/dev/loop-control fehlt)"
for werkzeug in losetup mkfs.ext4 fsck.ext4 mount umount strace; do
    command -v "$werkzeug" >/dev/null || ueberspringen "$werkzeug fehlt"
done

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-absturz.XXXXXX")
geraet=
aufraeumen() {
    mountpoint -q "$arbeit/mnt" && umount "$arbeit/mnt"
    [[ -n $geraet ]] && losetup -d "$geraet"
    rm -rf "$arbeit"
}
trap aufraeumen EXIT
mkdir "$arbeit/mnt"
bild=$arbeit/ext4.img
truncate -s 256M "$bild"
geraet=$(losetup -f --show "$bild") || ueberspringen "kein freies Loop-Gerät"

# Der Webauftritt: 6 Ordner zu 50 Seiten, jede Seite verschieden.
seite_erzeugen "$arbeit/vorrat" 9000 7
vorrat=$(<"$arbeit/vorrat")
for o in 1 2 3 4 5 6; do
    mkdir -p "$arbeit/quelle/bereich$o"
    for s in $(seq 1 50); do
        endung=htm
        ((s % 7 == 0)) && endung=html
        printf '%s\n<!-- %s -->\n' "$vorrat" "$o/$s" >"$arbeit/quelle/bereich$o/seite$s.$endung"
    done
done
seiten=$(find "$arbeit/quelle" -type f | wc -l)

# Erwartete Ergebnisse: derselbe Lauf außerhalb, ohne Absturz.
cp -a "$arbeit/quelle" "$arbeit/referenz"
"$cli" -q -r "$arbeit/referenz" || { echo "Referenzlauf gescheitert" >&2; exit 1; }
pruefsummen() { (cd "$1" && find . -type f -print0 | sort -z | xargs -0r sha256sum); }
pruefsummen "$arbeit/quelle" >"$arbeit/originale"
pruefsummen "$arbeit/referenz" | grep -v '\.~' >"$arbeit/ergebnisse"

# Probleme eines Baums nach dem Absturz, eine Zeile je Problem. Mit "voll":
# jede Seite muss umgewandelt und gesichert sein.
baum_pruefen() {
    pruefsummen "$1" | awk -v voll="$2" -v originale="$arbeit/originale" \
        -v ergebnisse="$arbeit/ergebnisse" '
        BEGIN {
            leer = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"
            while ((getline z < originale) > 0) { split(z, t, "  "); orig[t[2]] = t[1] }
            while ((getline z < ergebnisse) > 0) { split(z, t, "  "); erg[t[2]] = t[1] }
        }
        {
            summe = $1; name = substr($0, 67)
            if (name ~ /\.seitenmantel-/) { next }
            seite = name
            sicherung = sub(/\.~+/, ".", seite)
            if (!(seite in orig)) { print "unbekannte Datei " name; next }
            if (summe == leer) { print "leer: " name; next }
            if (sicherung) {
                gesichert[seite] = 1
                if (summe != orig[seite]) print "Sicherungskopie nicht das Original: " name
            } else {
                da[seite] = 1
                if (summe == erg[seite]) umgewandelt[seite] = 1
                else if (summe != orig[seite]) print "weder Original noch Ergebnis: " name
            }
        }
        END {
            for (s in orig) {
                if (!(s in da)) print "Seite fehlt: " s
                else if (voll && !(s in umgewandelt)) print "nach dem Erfolg nicht umgewandelt: " s
                else if ((s in umgewandelt) && !(s in gesichert)) print "umgewandelt ohne Sicherungskopie: " s
            }
        }'
}

# Frisches ext4 mit dem Webauftritt unter $mnt/site, die Originale auf dem Datenträger.
mnt=$arbeit/mnt
frisch() {
    mkfs.ext4 -q -F "$geraet" && mount "$geraet" "$mnt" || return 1
    cp -a "$arbeit/quelle" "$mnt/site"
    sync -f "$mnt"
}

# Genaue Stellen: der Lauf wird unter strace beim K-ten Aufruf von NAME mit
# SIGKILL beendet und das Dateisystem gleich danach abgeschaltet; was das
# Programm bis dahin nicht auf den Datenträger gebracht hat, ist verloren,
# wie bei einem Stromausfall an dieser Stelle. Gewählt sind die Aufrufe, die
# die Ordnung der Schritte bestimmen, je beim ersten, zweiten, mittleren,
# vorletzten und letzten Mal; ein Zähllauf liefert ihre Zahl.
frisch || { echo "ext4 nicht angelegt" >&2; exit 1; }
strace -f -qq -o "$arbeit/zaehlung" "$cli" -q -r "$mnt/site" >/dev/null 2>&1
umount "$mnt"
mapfile -t stellen < <(awk '
    $2 ~ /^(syncfs|fsync|fdatasync|sync_file_range|renameat|renameat2|linkat|unlinkat|exit_group)\(/ {
        name = $2; sub(/\(.*/, "", name); zahl[name]++
    }
    END {
        for (name in zahl) {
            c = zahl[name]; delete k
            k[1]; k[2]; k[int((c + 1) / 2)]; k[c - 1]; k[c]
            for (i in k) if (i >= 1 && i <= c) print "stelle-" name "-" i "|stelle:" name ":" i
        }
    }' "$arbeit/zaehlung" | sort)
if ((${#stellen[@]} >= 5)); then ok; else fehler "Zähllauf: nur ${#stellen[@]} Stellen gefunden"; fi

# Fall: Name und Auslöser der Abschaltung: "stelle:NAME:K" wie oben,
# "sicherungen:K" sobald K Sicherungskopien da sind, "zwischen:K" sobald K
# Zwischendateien da sind, "zeit:S" nach S Sekunden (diese drei während der
# Lauf weiterläuft), "erfolg" gleich nach dem erfolgreichen Ende.
faelle=(
    "${stellen[@]}"
    "erste-zwischendatei|zwischen:1"
    "erste-sicherung|sicherungen:1"
    "haelfte|sicherungen:$((seiten / 2))"
    "nach-0.05s|zeit:0.05"
    "nach-0.2s|zeit:0.2"
    "erfolg|erfolg"
)
for fall in "${faelle[@]}"; do
    name=${fall%%|*}
    ausloeser=${fall#*|}
    frisch || { fehler "$name: ext4 nicht angelegt"; continue; }
    mitten=0
    if [[ $ausloeser == stelle:* ]]; then
        IFS=: read -r _ aufruf k <<<"$ausloeser"
        # ":" hält die Unterschale am Leben: sie, nicht diese Shell, meldet "Killed".
        (strace -f -qq -o /dev/null -e "inject=$aufruf:signal=KILL:when=$k" \
            "$cli" -q -r "$mnt/site" >/dev/null 2>&1; :) 2>/dev/null &
    else
        "$cli" -q -r "$mnt/site" >/dev/null 2>"$arbeit/fehlerausgabe" &
    fi
    lauf=$!
    case $ausloeser in
        stelle:*)
            wait "$lauf"
            mitten=1
            "$abschalten" "$mnt" ;;
        sicherungen:* | zwischen:*)
            ziel=${ausloeser#*:}
            muster='*.~*'
            [[ $ausloeser == zwischen:* ]] && muster='*.seitenmantel-*'
            while kill -0 "$lauf" 2>/dev/null; do
                (($(find "$mnt/site" -name "$muster" | wc -l) >= ziel)) && break
                sleep 0.002
            done
            kill -0 "$lauf" 2>/dev/null && mitten=1
            "$abschalten" "$mnt" ;;
        zeit:*)
            sleep "${ausloeser#*:}"
            kill -0 "$lauf" 2>/dev/null && mitten=1
            "$abschalten" "$mnt" ;;
        erfolg)
            wait "$lauf"
            rc=$?
            "$abschalten" "$mnt"
            if ((rc == 0)); then ok; else fehler "$name: Lauf endete mit $rc: $(head -c 300 "$arbeit/fehlerausgabe")"; fi ;;
    esac
    wait "$lauf" 2>/dev/null
    umount "$mnt"
    fsck.ext4 -fy "$geraet" >"$arbeit/fsck" 2>&1
    rc=$?
    if ((rc <= 1)); then ok; else fehler "$name: fsck endete mit $rc: $(tail -5 "$arbeit/fsck")"; fi
    mount "$geraet" "$mnt" || { fehler "$name: nach fsck nicht einzuhängen"; continue; }

    umgewandelt=$(find "$mnt/site" -name '*.~*' | wc -l)
    zwischen=$(zwischendateien "$mnt/site" | wc -l)
    waehrend=$((${waehrend:-0} + mitten))
    echo "$name: abgeschaltet $( ((mitten)) && echo "im Lauf" || echo "nach dem Lauf"):" \
        "$umgewandelt von $seiten Seiten gesichert, $zwischen Zwischendateien"
    voll=0
    [[ $ausloeser == erfolg ]] && voll=1
    probleme=$(baum_pruefen "$mnt/site" "$voll")
    if [[ -z $probleme ]]; then ok; else
        fehler "$name: $(echo "$probleme" | wc -l) Probleme nach dem Absturz:"$'\n'"$(echo "$probleme" | head -10)"
    fi

    # Die gewöhnliche Wiederherstellung bringt jedes Original zurück.
    "$cli" -q -r --zuruecksetzen --alle "$mnt/site" >/dev/null 2>&1
    rc=$?
    if ((rc <= 1)); then ok; else fehler "$name: Wiederherstellung endete mit $rc"; fi
    if diff -r "$arbeit/quelle" "$mnt/site" >"$arbeit/diff" 2>&1; then ok; else
        fehler "$name: nach --zuruecksetzen --alle -r nicht der ursprüngliche Baum:"$'\n'"$(head -10 "$arbeit/diff")"
    fi
    umount "$mnt"
done

# Traf keine Abschaltung einen laufenden Lauf, war nur das Ende geprüft.
if ((${waehrend:-0} > 0)); then ok; else fehler "keine Abschaltung traf den Lauf, während er lief"; fi

abschluss absturz
