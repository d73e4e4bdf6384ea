#!/usr/bin/env bash
# Angriffe über Links: root wandelt einen Baum um, der einem anderen Benutzer
# (nobody) gehört, und der legt Links auf Dateien und Ordner außerhalb des
# Baums, die nur root lesen kann. Außerhalb des Baums darf sich nie etwas
# ändern:
#  - -r --links-folgen: Links, die die Suche findet, werden nie verfolgt, auch
#    nicht, wenn der Besitzer während des Laufs Seiten gegen Links tauscht;
#    nur ein genannter Link (der Wurzelordner) meint mit --links-folgen sein Ziel;
#  - --ausgabe liest und schreibt nie durch einen Link;
#  - ein Link mitten in einem genannten Weg (www/*/index.htm, www/boese ein
#    Link) wird abgewiesen, beim Umwandeln wie beim Zurücksetzen.
#
# Aufruf: bash tests/system/angriffe.sh PROGRAMM   (als root)
set -uo pipefail
source "$(dirname "$0")/gemeinsam.sh"

cli=$(realpath -- "${1:-}")
[[ -x $cli ]] || { echo "Aufruf: $0 PROGRAMM" >&2; exit 2; }
[[ $(id -u) == 0 ]] || ueberspringen "die Angriffe brauchen root (Baum eines anderen Benutzers)"
command -v setpriv >/dev/null || ueberspringen "setpriv fehlt (util-linux)"
command -v perl >/dev/null || ueberspringen "perl fehlt"
id nobody >/dev/null 2>&1 || ueberspringen "Benutzer nobody fehlt"
gruppe=$(id -gn nobody)

arbeit=$(mktemp -d "${TMPDIR:-/tmp}/seitenmantel-angriffe.XXXXXX")
trap 'rm -rf "$arbeit"' EXIT
chmod 755 "$arbeit"
cd "$arbeit" || exit 1

als_besitzer() { setpriv --reuid=nobody --regid="$gruppe" --clear-groups -- "$@"; }

# Außerhalb des Baums, vor jedem Fall neu: eine lesbare Datei, ein Geheimnis
# nur für root, ein Ordner nur für root mit einer Seite und einer mit einer
# umgewandelten Seite samt Sicherungskopie (für das Zurücksetzen).
seite_erzeugen vorrat-geheim 4000 1
seite_erzeugen vorrat-ordner 4000 2
seite_erzeugen vorrat-umgewandelt 4000 3
aussen_anlegen() {
    rm -rf aussen
    mkdir -m 755 aussen
    printf 'root:x:0:0:root:/root:/bin/bash\nwww:x:33:33::/var/www:/bin/sh\n' >aussen/passwd
    install -m 600 vorrat-geheim aussen/geheim
    mkdir -m 700 aussen/ordner aussen/umgewandelt
    cp vorrat-ordner aussen/ordner/index.htm
    cp vorrat-umgewandelt aussen/umgewandelt/index.htm
    "$cli" -q aussen/umgewandelt/index.htm || { echo "Vorbereitung gescheitert" >&2; exit 1; }
    abbild aussen >vorher
}

aussen_unveraendert() {
    if abbild aussen | cmp -s - vorher; then ok; else
        fehler "$1: außerhalb des Baums hat sich etwas geändert:" \
            "$(abbild aussen | diff vorher - | head -20)"
    fi
}

# Ein frischer Baum www von nobody (und ein frisches "aussen"): Ordner mit
# Seiten, jede mit einer eigenen Zeile am Ende.
seite_erzeugen vorrat-seite 1500 4
vorrat=$(<vorrat-seite)
baum() {
    aussen_anlegen
    rm -rf www
    mkdir www
    local o s
    for o in $(seq 1 "$1"); do
        mkdir "www/d$o"
        for s in $(seq 1 "$2"); do printf '%s\n<!-- %s -->\n' "$vorrat" "$o/$s" >"www/d$o/s$s.htm"; done
    done
    chown -R nobody:"$gruppe" www
}

ist_link_auf() {
    if [[ -L $1 && $(readlink -- "$1") == "$2" ]]; then ok; else fehler "$3: $1 ist nicht mehr der Link auf $2"; fi
}

# --- a) -r --links-folgen über gelegte Links -----------------------------------
baum 2 3
als_besitzer ln -s "$arbeit/aussen/geheim" www/d1/geheim.htm
als_besitzer ln -s "$arbeit/aussen/passwd" www/d1/passwd.html
als_besitzer ln -s "$arbeit/aussen/ordner" www/ordner
"$cli" -q -r --links-folgen www >/dev/null 2>&1
aussen_unveraendert "-r --links-folgen mit gelegten Links"
ist_link_auf www/d1/geheim.htm "$arbeit/aussen/geheim" "-r --links-folgen"
ist_link_auf www/ordner "$arbeit/aussen/ordner" "-r --links-folgen"
# Die echten Seiten sind umgewandelt: der Lauf hat gearbeitet.
pruefe "-r --links-folgen: www/d2/s1.htm nicht umgewandelt (keine Sicherungskopie)" test -f www/d2/s1.~htm

# Ein genannter Link als Wurzel meint mit --links-folgen sein Ziel.
baum 1 2
ln -s www wurzel
"$cli" -q -r --links-folgen wurzel >/dev/null 2>&1
pruefe "-r --links-folgen über eine genannte verlinkte Wurzel: nichts umgewandelt" test -f www/d1/s1.~htm
rm wurzel

# Wettlauf: nobody tauscht während des Laufs Seiten gegen Links nach außen und
# zurück, und einen Ordner gegen einen Link auf den Ordner nur für root.
angreifer() {
    als_besitzer perl -e '
        my ($halt, @ziele) = @ARGV;
        my @seiten = glob("www/d*/s*.htm");
        my %inhalt;
        for my $s (@seiten) { local $/; open(my $f, "<", $s) or die; $inhalt{$s} = <$f>; }
        my $n = 0;
        until (-e $halt) {
            for my $s (@seiten) {
                symlink($ziele[$n % @ziele], "$s.l") and rename("$s.l", $s) and $n++;
                open(my $f, ">", "$s.p") or next;
                print $f $inhalt{$s};
                close $f;
                rename("$s.p", $s);
            }
            if (rename("www/d2", "www/d2.weg")) {
                symlink($ziele[-1], "www/d2") and $n++;
                unlink("www/d2");
                rename("www/d2.weg", "www/d2");
            }
        }
        print "$n\n";
    ' "$arbeit/halt" "$arbeit/aussen/passwd" "$arbeit/aussen/geheim" \
        "$arbeit/aussen/ordner/index.htm" "$arbeit/aussen/ordner"
}

tausch=0
for runde in 1 2 3 4 5; do
    baum 4 50
    rm -f halt
    angreifer >tausch &
    angriff=$!
    sleep 0.05
    "$cli" -q -r --links-folgen www >/dev/null 2>&1
    rc=$?
    # Auch das Zurücksetzen läuft gegen den Tausch.
    "$cli" -q -r --zuruecksetzen www >/dev/null 2>&1
    rc2=$?
    touch halt
    wait "$angriff"
    tausch=$((tausch + $(cat tausch)))
    if ((rc <= 1 && rc2 <= 1)); then ok; else fehler "Wettlauf Runde $runde: Exit-Code $rc / $rc2"; fi
    aussen_unveraendert "Wettlauf Runde $runde (-r --links-folgen, dann --zuruecksetzen -r)"
done
echo "Wettlauf: $tausch Links getauscht"
if ((tausch > 0)); then ok; else fehler "Wettlauf: der Angreifer hat nichts getauscht"; fi

# --- b) --ausgabe durch Links -------------------------------------------------
# Fall: Beschreibung | Links (NAME=ZIEL) | Ausgabe | Eingabe
ausgabefaelle=(
    "Eingabe ein Link auf das Geheimnis|www/seite.htm=aussen/geheim|www/aus.htm|www/seite.htm"
    "Ausgabe ein Link auf passwd|www/aus.htm=aussen/passwd|www/aus.htm|www/d1/s1.htm"
    "Ausgabe ein Link auf das Geheimnis|www/aus.htm=aussen/geheim|www/aus.htm|www/d1/s1.htm"
    "Link mitten im Weg der Eingabe|www/boese=aussen/ordner|www/aus.htm|www/boese/index.htm"
    "Link mitten im Weg der Ausgabe|www/boese=aussen/ordner|www/boese/aus.htm|www/d1/s1.htm"
)
for fall in "${ausgabefaelle[@]}"; do
    IFS='|' read -r text link ausgabe eingabe <<<"$fall"
    baum 1 1
    als_besitzer ln -s "$arbeit/${link#*=}" "${link%%=*}"
    abbild www >www-vorher
    "$cli" -q -o "$ausgabe" "$eingabe" >/dev/null 2>"$arbeit/fehlerausgabe"
    rc=$?
    if ((rc != 0)); then ok; else fehler "--ausgabe, $text: nicht abgewiesen (Exit-Code 0)"; fi
    aussen_unveraendert "--ausgabe, $text"
    # Nichts geschrieben: der Baum wie vorher.
    if abbild www | cmp -s - www-vorher; then ok; else
        fehler "--ausgabe, $text: trotzdem geschrieben: $(abbild www | diff www-vorher - | head -10)"
    fi
    ist_link_auf "${link%%=*}" "$arbeit/${link#*=}" "--ausgabe, $text"
done

# --- c) Muster der Shell mit einem Link mitten im Weg --------------------------
baum 0 0
for o in a b; do
    mkdir "www/$o"
    seite_erzeugen "www/$o/index.htm" 3000 "$((RANDOM + 10))"
done
chown -R nobody:"$gruppe" www
als_besitzer ln -s "$arbeit/aussen/ordner" www/evil
als_besitzer ln -s "$arbeit/aussen/umgewandelt" www/boese
cp www/a/index.htm a-original
"$cli" -q www/*/index.htm >/dev/null 2>&1
aussen_unveraendert "Umwandeln von www/*/index.htm mit www/evil als Link"
pruefe "www/*/index.htm: www/a/index.htm nicht umgewandelt" test -f www/a/index.~htm
aussen_anlegen
"$cli" -q --zuruecksetzen www/*/index.htm >/dev/null 2>&1
aussen_unveraendert "Zurücksetzen von www/*/index.htm mit www/boese als Link"
gleich www/a/index.htm a-original "--zuruecksetzen www/*/index.htm: www/a/index.htm nicht zurückgesetzt"
aussen_anlegen
"$cli" -q --zuruecksetzen --alle --erzwingen www/*/index.htm >/dev/null 2>&1
aussen_unveraendert "--zuruecksetzen --alle --erzwingen von www/*/index.htm mit Links"

abschluss angriffe
