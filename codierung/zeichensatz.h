// Zeichensätze: Windows-1252 oder UTF-8, Erkennung und Zeichen lesen.
#pragma once

#include "codierung/optionen.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr std::string_view Utf8BOM = "\xEF\xBB\xBF";

// Gibt zsWindows1252 oder zsUTF8 zurück; zsFremd haben SeiteCodieren und
// MailLinkCodieren vorher schon über UTF-8 aufgelöst. Bei zsAutomatisch gilt ein Text als
// UTF-8, wenn er mit der BOM beginnt, wenn er gültiges UTF-8 mit mindestens
// einem Byte über 127 ist, oder wenn er reines ASCII ist und in einem
// meta-Tag charset=utf-8 angibt.
TZeichensatz ZeichensatzErmitteln(std::string_view text, TZeichensatz gewaehlt);

// Ist der Text gültiges UTF-8 (reines ASCII eingeschlossen)?
bool GueltigesUtf8(std::string_view text);

// Name des Zeichensatzes, den das erste meta-Tag mit "charset=" angibt, oder leer.
std::string_view DeklarierterZeichensatz(std::string_view text);

// Der Zeichensatz, den die Seite dem Browser angibt, wie Chromium ihn vor dem
// Lesen sucht: Kommentare, Skripte und Rohtext überspringt er, content zählt
// nur neben http-equiv; im Kopf gilt ein meta-Tag an jeder Stelle, dahinter
// nur, wenn es in den ersten 1024 Bytes beginnt. Hinter einem NUL endet die
// Seite nach den Zeilenregeln.
std::string_view SichtbarerZeichensatz(std::string_view text);

// Ebenso, aber nur in den ersten 1024 Bytes, wo jeder Browser sucht: Steht die
// Angabe eines Ergebnisses dort, muss keine nach vorn.
std::string_view ZeichensatzInSicht(std::string_view text);

// So weit sucht ein Browser die Zeichensatz-Angabe.
inline constexpr std::size_t ZeichensatzSichtweite = 1024;

// Setzt die Zeichensatz-Angabe des Originals als <meta charset> nach vorn,
// wenn sie im Ergebnis nicht mehr in den ersten 1024 Bytes steht.
void ZeichensatzVornHalten(std::string_view original, std::string& ergebnis);

// Die beiden Hälften davon, für ein Ergebnis, das blockweise entsteht: das
// meta-Tag und wohin es kommt (leer: nirgends). anfang ist das Ergebnis oder
// sein Anfang, wenn der alle meta-Tags ganz enthält, die in der Sichtweite
// beginnen; ein "<!doctype", das nicht darin steht, beginnt dann dahinter.
std::string ZeichensatzAngabe(std::string_view name);
std::optional<std::size_t> ZeichensatzAngabeStelle(std::string_view anfang);

// Name des Zeichensatzes in einem meta-Tag (von "<meta" bis vor ">"): aus
// charset oder, neben http-equiv="content-type", aus content; sonst leer.
std::string_view ZeichensatzImTag(std::string_view tag);

// Länge (2 bis 4) einer vollständigen, gültigen UTF-8-Folge ab p mit ihrem
// Codepunkt, oder 0, wenn dort keine beginnt. Im Kopf, damit die Codierer den
// häufigsten Fall (zwei Bytes: Umlaute) ohne Aufruf erledigen.
inline int Utf8Folge(const unsigned char* p, const unsigned char* ende, char32_t& codepunkt) {
    const unsigned char c = *p;
    if (c >= 0xC2 && c <= 0xDF) {
        if (ende - p < 2 || (p[1] & 0xC0) != 0x80) return 0;
        codepunkt = static_cast<char32_t>((c & 0x1F) << 6 | (p[1] & 0x3F));
        return 2;
    }
    int laenge;
    char32_t cp;
    char32_t minimum;
    if (c >= 0xE0 && c <= 0xEF) {
        laenge = 3;
        cp = c & 0x0F;
        minimum = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        cp = c & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (ende - p < laenge) return 0;
    for (int i = 1; i < laenge; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // Überlange Formen, Surrogate und Werte über U+10FFFF sind ungültig.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    codepunkt = cp;
    return laenge;
}

// Wie viele Bytes ab p, wo keine gültige Folge beginnt, der Browser als ein
// U+FFFD liest: das längste Stück, mit dem eine Folge noch gültig beginnen
// könnte ("\xE2\x82" vor einem ASCII-Byte: eines für beide), mindestens 1.
inline int Utf8Ersatzlaenge(const unsigned char* p, const unsigned char* ende) {
    const unsigned char c = *p;
    int laenge;
    unsigned char von = 0x80;
    unsigned char bis = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        laenge = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        laenge = 3;
        if (c == 0xE0) von = 0xA0;
        if (c == 0xED) bis = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        laenge = 4;
        if (c == 0xF0) von = 0x90;
        if (c == 0xF4) bis = 0x8F;
    } else {
        return 1;
    }
    int n = 1;
    for (; n < laenge && p + n < ende; ++n) {
        if (p[n] < von || p[n] > bis) break;
        von = 0x80;
        bis = 0xBF;
    }
    return n;
}

// Unicode-Codepunkt eines Windows-1252-Bytes; 0 für die fünf undefinierten
// Bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D.
constexpr char32_t Windows1252Codepunkt(unsigned char c) {
    constexpr char32_t tabelle[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    return (c >= 0x80 && c <= 0x9F) ? tabelle[c - 0x80] : c;
}
