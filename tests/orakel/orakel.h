// Ein langsamer, unabhängiger Scanner für die Tests: Er liest die Seite Byte
// für Byte, ein Zustandsübergang je Byte, ohne Sprünge, Vektoren oder Puffer,
// und berechnet daraus, was QuelltextBereinigen und HTMLCodieren ergeben
// müssen. Er teilt keinen Code mit der Engine; stimmen beide überein, haben
// sie dieselben Regionen gefunden.
//
// Die Regeln: Zeilen wie TextInZeilen (bis zum ersten NUL), Tokens nie über ein
// Zeilenende; Regionen wie im Tokenizer des Browsers (Kommentare in allen
// Formen, unechte Kommentare, Tags mit den Zuständen der Attribute, Skriptdaten
// mit Masken, Stile, RCDATA, Rohtext, plaintext, svg und math mit ihren
// HTML-Ebenen); in Skripten vom Typ JavaScript Literale, Block- und
// Zeilenkommentare; noscript beim Bereinigen; Referenzen und Tags beim
// HTML-Codieren.
#pragma once

#include <string>
#include <string_view>

namespace orakel {

// Formen, in denen die Engine vom Browser abweicht. Gesetzt, bildet das Orakel
// den Weg der Engine nach; so bleibt der Vergleich auf allen anderen Eingaben
// scharf. Jede Abweichung steht mit ihrer kleinsten Form in test_orakel.cpp.
enum TAbweichung : unsigned {
    // "<svg/>" ist nur leer, wenn das Tag auf seiner Zeile endet.
    kLeeresSvgNurAufEinerZeile = 16,
    // Ob ein Skript doppelt maskiert werden kann, liest die Engine auch hinter
    // dem ersten NUL, wo die Seite schon zu Ende ist.
    kMaskeHinterNul = 32,
    // "<font" mit color, face oder size verlässt svg und math nicht.
    kFontOhneAusbruch = 64,
    // Mehr als 64 Ebenen in svg und math merkt sich die Engine nicht: Jede
    // darüber gilt als svg, und ein End-Tag schließt bis in die gemerkten.
    kHoechstens64Ebenen = 128,
    // Den Typ eines Skripts liest die Engine nur aus den ersten 48 Zeichen von
    // type und language und trimmt beide vor dem Vergleich: type="  " und
    // language=" javascript" gelten ihr als JavaScript, dem Browser nicht.
    kTypUngenau = 256,
    // "<![CDATA[" in svg und math ist der Engine ein unechter Kommentar bis
    // zum ersten ">", dem Browser Text bis "]]>".
    kCdataAlsKommentar = 512,
    // Ein HTML-Element in svg oder math ("<p>", "</p>", "<b>" ...) verlässt für
    // die Engine allen fremden Inhalt, für den Browser nur bis zur nächsten
    // HTML-Ebene: "<svg><desc><svg><p></p></desc><style>" ist ein Stil von svg.
    kAusbruchGanzHinaus = 1024,
    // annotation-xml mit encoding="text/html" ist der Engine keine HTML-Ebene in math.
    kAnnotationXmlOhneHtml = 2048,
};

// Alle Abweichungen der Engine, die der Vergleich hinnimmt.
inline constexpr unsigned BekannteAbweichungen = kLeeresSvgNurAufEinerZeile | kMaskeHinterNul |
                                                 kFontOhneAusbruch | kHoechstens64Ebenen |
                                                 kTypUngenau | kCdataAlsKommentar |
                                                 kAusbruchGanzHinaus | kAnnotationXmlOhneHtml;

// Was QuelltextBereinigen(text) ergeben muss.
std::string Bereinigen(std::string_view text, unsigned abweichungen = 0);

// Was HTMLCodieren(text, optionen) mit Windows-1252 ergeben muss, vor dem
// Vorziehen der Zeichensatz-Angabe (das hängt an keiner Region).
std::string HtmlCodieren(std::string_view text, bool umbruchBleibt, bool kommentareLoeschen,
                         unsigned abweichungen = 0);

} // namespace orakel
