// Eigenschaften der Engine, die für jede Eingabe gelten; gemeinsam für das
// Fuzz-Ziel und die GoogleTests.
#pragma once

#include "codierung/optionen.h"

#include <cstddef>
#include <string>
#include <string_view>

struct TFuzzFall {
    TCodierOptionen optionen;
    bool beschreibungCodieren = false;
    std::size_t mailTeilung = 0; // so viele Bytes des Texts sind die Adresse
    std::string text;
};

// Die ersten vier Bytes wählen Modus, Optionen, Mail-Link und ein
// Vervielfachen des Texts; der Rest ist die Seite.
// Byte 0: Bits 0-1 Modus, 2-3 Zeichensatz (je mod 3), 4 Zeilenumbruch bleibt,
//   5 Kommentare löschen, 6 Beschreibung codieren, 7 Seite vervielfachen.
// Byte 1: WieOft als vorzeichenbehaftetes Byte; 0x7F und 0x80 stehen für die
//   Grenzen von int32.
// Byte 2: mit Bit 7 von Byte 0 wird die Seite 2^(Byte mod 7)-mal wiederholt,
//   bis höchstens 32 KiB, damit auch kurze Eingaben lange Elementlisten ergeben.
// Byte 3: Anteil der Adresse am Mail-Link, in 255steln.
TFuzzFall FallLesen(std::string_view daten);

// Prüft alle Eigenschaften; liefert die erste verletzte mit Beschreibung, oder leer.
std::string FallPruefen(const TFuzzFall& fall);

inline std::string EingabePruefen(std::string_view daten) {
    return FallPruefen(FallLesen(daten));
}

// Die Skripte einer JavaScript-Codierung, zurückgelesen, ergeben die bereinigte
// Seite; davor steht nur, was vor den Skripten bleiben muss.
std::string SkriptAusgabePruefen(std::string_view text, TCodierOptionen optionen,
                                 std::string_view ausgabe, bool ver2);
