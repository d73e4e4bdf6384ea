# Erzeugt einen Webauftritt wie aus einem Baukasten: ORDNER Ordner zu je SEITEN
# Seiten unter ZIEL, jede mit Kopf, Stil und Skript, Navigation, Absätzen mit
# Umlauten, Links, Tabellen und Kommentaren; Länge und Inhalt je Seite
# verschieden (ABSAETZE bis ABSAETZE + SPANNE Absätze zu etwa 450 Bytes).
# Vorgaben wie in bench/dateien_baum.sh: 20 x 100 Seiten, im Mittel etwa 20 KB.
#   awk -f bench/baum_erzeugen.awk -v ziel=ORDNER [-v ordner=20 -v seiten=100
#       -v absaetze=25 -v spanne=30]
function absatz(n,   s, i) {
    s = ""
    for (i = 0; i < n; i++) s = s woerter[int(rand() * nw) + 1] " "
    return s
}
BEGIN {
    if (ordner == "") ordner = 20
    if (seiten == "") seiten = 100
    if (absaetze == "") absaetze = 25
    if (spanne == "") spanne = 30
    srand(42)
    nw = split("Seite Größe über Straße Mantel Quelltext Besucher Browser Übersicht " \
               "Öffnungszeiten Anfahrt Impressum Kontakt Preise Angebot Leistungen " \
               "und oder mit für die der das ein eine wir Sie unsere Ihre heute morgen " \
               "2024 42 Euro Zimmer Frühstück Küche Garten Äpfel Birnen Wetter Tag", woerter, " ")
    for (o = 0; o < ordner; o++) {
        ordnername = sprintf("%s/bereich%02d/unter%d", ziel, o, o % 3)
        system("mkdir -p " ordnername)
        for (s = 0; s < seiten; s++) {
            datei = sprintf("%s/seite%03d.%s", ordnername, s, (s % 7 == 0) ? "HTML" : "htm")
            printf "<!DOCTYPE html>\n<html lang=\"de\">\n<head>\n<meta charset=\"utf-8\">\n" > datei
            printf "<title>Bereich %d, Seite %d</title>\n", o, s > datei
            printf "<style>\nbody { font-family: sans-serif; margin: 0 }\n" > datei
            printf "/* Kopfzeile */\n.kopf { background: #336; color: white }\n</style>\n" > datei
            printf "<script type=\"text/javascript\">\n// Menü aufklappen\n" > datei
            printf "function auf(id) { document.getElementById(id).style.display = \"block\"; }\n" > datei
            printf "</script>\n</head>\n<body>\n<!-- Navigation -->\n<ul class=\"nav\">\n" > datei
            for (l = 0; l < 12; l++)
                printf "  <li><a href=\"../seite%03d.htm?a=1&amp;b=%d\">%s</a></li>\n", l, l,
                       woerter[l + 1] > datei
            printf "</ul>\n" > datei
            n = absaetze + int(rand() * spanne)
            for (a = 0; a < n; a++) {
                printf "<h2>%s</h2>\n<p>%s</p>\n", absatz(4), absatz(60) > datei
                if (a % 10 == 5) {
                    printf "<table>\n" > datei
                    for (z = 0; z < 5; z++)
                        printf "<tr><td>%s</td><td>%d,%02d &euro;</td></tr>\n", absatz(3),
                               int(rand() * 100), int(rand() * 100) > datei
                    printf "</table>\n" > datei
                }
            }
            printf "</body>\n</html>\n" > datei
            close(datei)
        }
    }
}
