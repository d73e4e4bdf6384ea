#!/usr/bin/env bash
# Prüft das Debian-Paket: lintian, dann (nur als root, auf einem Rechner, auf
# dem es installiert werden darf) dpkg -i, die installierten Dateien, die
# Handbuchseiten, den Menüeintrag, die bash-Vervollständigung und apt-get remove.
# Aufruf: bash tests/installation/paket.sh PAKET.deb
set -euo pipefail
paket=$(realpath "$1")
version=$(dpkg-deb -f "$paket" Version)
fehler=0
melde() {
    echo "Paket: $*" >&2
    fehler=1
}

echo "lintian $(basename "$paket"):"
lintian --info --display-info "$paket" || true
lintian --fail-on error "$paket" >/dev/null || melde "lintian meldet Fehler"

if [[ $(id -u) -ne 0 ]]; then
    echo "Paket: nicht root, Installation übersprungen" >&2
    exit "$fehler"
fi
if dpkg-query -W -f='${Status}' seitenmantel 2>/dev/null | grep -q "install ok installed"; then
    echo "Paket: seitenmantel ist schon installiert; dieser Test installiert und entfernt es selbst" >&2
    exit 1
fi

trap 'apt-get remove -y -q seitenmantel >/dev/null 2>&1 || true' EXIT
dpkg -i "$paket"

erste=$(/usr/bin/seitenmantel-cli --version | head -n 1)
[[ $erste == "seitenmantel-cli (Seitenmantel) $version" ]] || melde "--version: $erste"
[[ $(/usr/bin/seitenmantel-cli -V | head -n 1) == "$erste" ]] || melde "-V weicht von --version ab"
printf '<p>x</p>' | /usr/bin/seitenmantel-cli | grep -q 'document.write(unescape' ||
    melde "seitenmantel-cli als Filter"
[[ $(readlink -f /usr/bin/seitenmantel) == /usr/lib/seitenmantel/seitenmantel ]] ||
    melde "bin/seitenmantel zeigt nicht auf das Programm"
[[ -f /usr/lib/seitenmantel/liesmich.txt ]] || melde "liesmich.txt fehlt neben dem Programm"
[[ -f /usr/share/doc/seitenmantel/copyright ]] || melde "copyright fehlt"

# Startet und läuft, bis timeout es beendet (124), statt gleich abzubrechen.
ergebnis=0
QT_QPA_PLATFORM=offscreen timeout 5 /usr/bin/seitenmantel >/dev/null 2>&1 || ergebnis=$?
[[ $ergebnis -eq 124 ]] || melde "seitenmantel endete beim Start mit $ergebnis"

eintrag=/usr/share/applications/seitenmantel.desktop
if [[ ! -f $eintrag ]]; then
    melde "Menüeintrag fehlt"
else
    meldung=$(desktop-file-validate "$eintrag" 2>&1) || melde "desktop-file-validate: $meldung"
    [[ -z $meldung ]] || melde "desktop-file-validate: $meldung"
    grep -qx 'Exec=/usr/bin/seitenmantel' "$eintrag" || melde "Exec im Menüeintrag"
fi

[[ -f /usr/share/icons/hicolor/scalable/apps/seitenmantel.svg ]] || melde "SVG-Symbol fehlt"
for groesse in 16 24 32 48 64 128 256; do
    bild=/usr/share/icons/hicolor/${groesse}x${groesse}/apps/seitenmantel.png
    if [[ ! -f $bild ]]; then
        melde "Symbol $groesse fehlt"
        continue
    fi
    # Breite und Höhe aus dem Kopf der PNG-Datei (IHDR, ab Byte 16).
    read -r -a masse < <(od -An -tu1 -j16 -N8 "$bild")
    breite=$(((masse[2] << 8) | masse[3]))
    hoehe=$(((masse[6] << 8) | masse[7]))
    [[ $breite -eq $groesse && $hoehe -eq $groesse ]] || melde "Symbol $groesse ist ${breite}x$hoehe"
done

# Manche Abbilder (Container) lassen dpkg keine Handbuchseiten installieren
# (path-exclude); dann die Seiten aus dem Paket selbst.
handbuch() {
    local datei=/usr/share/man/man1/$1.1.gz
    if [[ -f $datei ]]; then
        MANWIDTH=100 man -P cat "$1" 2>/dev/null
    elif grep -qrs '^path-exclude=/usr/share/man' /etc/dpkg/dpkg.cfg.d; then
        echo "Paket: dpkg installiert hier keine Handbuchseiten; $1.1 aus dem Paket" >&2
        local ordner
        ordner=$(mktemp -d)
        dpkg-deb -x "$paket" "$ordner"
        MANWIDTH=100 man -P cat -l "$ordner/usr/share/man/man1/$1.1.gz" 2>/dev/null
        rm -rf "$ordner"
    else
        return 1
    fi
}
seite=$(handbuch seitenmantel-cli) || melde "man seitenmantel-cli"
grep -q -- '--hinweis-link' <<<"$seite" || melde "Handbuchseite ohne Optionen"
# Deutsch auch in den Überschriften; -h und -V unter "Allgemein", nicht beim Mail-Link.
grep -qx 'ÜBERSICHT' <<<"$seite" && ! grep -qxE 'NAME|SYNOPSIS|DESCRIPTION|SEE ALSO' <<<"$seite" ||
    melde "Handbuchseite mit englischen Überschriften"
grep -A1 -x '  *Allgemein:' <<<"$seite" | grep -q -- '-h, --help' ||
    melde "Handbuchseite: -h steht nicht unter Allgemein"
handbuch seitenmantel | grep -q 'Fensterprogramm' || melde "man seitenmantel"

vervollstaendigung=/usr/share/bash-completion/completions/seitenmantel-cli
# shellcheck disable=SC2016
vorschlaege=$(bash -c 'source "$1"; COMP_WORDS=(seitenmantel-cli -m j); COMP_CWORD=2
    _seitenmantel_cli seitenmantel-cli; echo "${COMPREPLY[*]}"
    COMP_WORDS=(seitenmantel-cli --hinw); COMP_CWORD=1
    _seitenmantel_cli seitenmantel-cli; echo "${COMPREPLY[*]}"' _ "$vervollstaendigung") ||
    melde "Vervollständigung lässt sich nicht laden"
[[ $vorschlaege == $'js js2\n--hinweis-link' ]] || melde "Vervollständigung: $vorschlaege"

apt-get remove -y -q seitenmantel
trap - EXIT
for rest in /usr/bin/seitenmantel /usr/bin/seitenmantel-cli /usr/lib/seitenmantel "$eintrag" \
    /usr/share/icons/hicolor/16x16/apps/seitenmantel.png /usr/share/man/man1/seitenmantel-cli.1.gz \
    "$vervollstaendigung"; do
    [[ ! -e $rest && ! -L $rest ]] || melde "nach apt-get remove noch da: $rest"
done

if ((fehler)); then
    exit 1
fi
echo "Paket in Ordnung: installiert, geprüft und wieder entfernt"
