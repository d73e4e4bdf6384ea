/*
 * Builds the benchmark inputs by repeating fixed building blocks until a requested size is
 * reached. Nothing is random, so the same size gives the same bytes in every run and measurements
 * can be compared. Umlauts and typographic characters in the repeated blocks are written as
 * Windows-1252 bytes; the UTF-8 page is derived from the Windows-1252 page by conversion, so both
 * have the same content.
 */
#include "seiten.h"

#include "codierung/zeichensatz.h"

#include <string_view>

std::string RealistischeSeite(std::size_t mindestens) {
    std::string s = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<title>Testseite</title>\r\n"
                    "<meta charset=\"windows-1252\">\r\n"
                    "<style type=\"text/css\">\r\n/* Grundlayout */\r\nbody { margin: 0 }\r\n"
                    "p.hinweis { color: #333 } /* grau */\r\n</style>\r\n"
                    "<script type=\"text/javascript\"><!--\r\n// Zähler\r\nvar n = 0;\r\n"
                    "function z() { n++; /* hoch */ return n; } // fertig\r\n//-->\r\n</script>\r\n"
                    "</head>\r\n<body>\r\n";
    int i = 0;
    // The size is a lower bound: the last section is completed and the closing tags follow, so the
    // page ends up somewhat larger than mindestens.
    while (s.size() < mindestens) {
        s += "<h2>Abschnitt " + std::to_string(i) + "</h2>\r\n";
        s += "<!-- Abschnitt " + std::to_string(i) + " -->\r\n";
        // The literals are split after \xDF and \xE4 because a hex escape takes in every hex digit
        // that follows; the "e" or "c" of the next letters would otherwise become part of the
        // escape.
        s += "<p class=\"hinweis\">Gr\xF6\xDF"
             "e und Ma\xDF: Die B\xFCrger &amp; B\xE4"
             "cker sagen &nbsp;&auml;hnliches \x84Hallo\x93 \x80 12,50.</p>\r\n";
        s += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod "
             "tempor incididunt ut labore et dolore magna aliqua. <a href=\"seite.php?id=" +
             std::to_string(i) + "&amp;k=2&x=y\">Weiter</a> lesen.</p>\r\n";
        s += "<table><tr><td>Zelle</td><td>" + std::to_string(i * 7) + "</td></tr></table>\r\n";
        if (i % 5 == 0)
            s += "<script>\r\nvar url = 'http://example.org/pfad'; // Adresse\r\n"
                 "/* Block\r\n   Kommentar */ z();\r\n</script>\r\n";
        ++i;
    }
    s += "</body>\r\n</html>\r\n";
    return s;
}

// Eine minifizierte Seite: Kopf, Rumpf und ein großes Skript auf einer Zeile.
// Die Division steht hinter einem Namen: hinter "}" liest der Scanner wie nach
// einem Block einen regulären Ausdruck, und die Seite wäre ab dort Kommentar.
std::string EinzeiligesSkript(std::size_t groesse) {
    std::string s = "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>Minifiziert"
                    "</title></head><body><p>Gr\xF6\xDF"
                    "e</p><script>";
    const std::string_view schluss = "</script></body></html>";
    int i = 0;
    // Counts the closing tags in advance, so the result reaches groesse and exceeds it by less
    // than one statement.
    while (s.size() + schluss.size() < groesse) {
        s += "var a" + std::to_string(i) + "=\"http://cdn.example.org/x/" + std::to_string(i) +
             ".js\",b={c:'//',d:function(e){return e*2},f:/^https?:\\/\\//,g:`${a}/*`},h=a/2;";
        ++i;
    }
    s += schluss;
    return s;
}

std::string Fliesstext(std::size_t groesse) {
    static const std::string absatz =
        "Es war einmal ein kleiner Text, der gern gelesen werden wollte. Er hatte viele "
        "W\xF6rter, einige Zahlen wie 42 und 1999, und Satzzeichen: Kommas, Punkte; "
        "Fragezeichen? Ausrufezeichen!\r\n";
    std::string s;
    // Room for one extra paragraph, since the loop may overshoot by almost that much before resize
    // cuts the text to exactly groesse bytes, possibly in mid-word.
    s.reserve(groesse + absatz.size());
    while (s.size() < groesse)
        s += absatz;
    s.resize(groesse);
    return s;
}

std::string RealistischeSeiteUtf8(std::size_t mindestens) {
    std::string windows = RealistischeSeite(mindestens);
    const std::string alt = "charset=\"windows-1252\"";
    // Relies on RealistischeSeite spelling the charset exactly like this; if find returned npos,
    // replace would throw std::out_of_range.
    windows.replace(windows.find(alt), alt.size(), "charset=\"utf-8\"");
    std::string s;
    s.reserve(windows.size() + windows.size() / 8);
    for (const char z : windows) {
        const auto c = static_cast<unsigned char>(z);
        if (c < 0x80) {
            s += z;
            continue;
        }
        // Windows-1252 nach Unicode; in der Seite stehen nur belegte Bytes.
        const char32_t cp = (c <= 0x9F) ? Windows1252Codepunkt(c) : c;
        // Two bytes suffice below U+0800, otherwise three: 0xF6 stays U+00F6 and becomes C3 B6,
        // while 0x80 maps to U+20AC and becomes E2 82 AC. The last continuation byte is shared by
        // both branches.
        if (cp < 0x800) {
            s += static_cast<char>(0xC0 | (cp >> 6));
        } else {
            s += static_cast<char>(0xE0 | (cp >> 12));
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}
