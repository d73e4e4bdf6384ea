// Zeichensätze außer UTF-8 und Windows-1252 (Shift_JIS, KOI8-R, ISO-8859-15,
// ...), über ICU. Die schnellen Wege für ASCII, UTF-8 und Windows-1252 bleiben
// bei den Codierern.
#pragma once

#include "codierung/optionen.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Der Zeichensatz, den die Seite deklariert, wie ein Browser ihn findet (BOM,
// dann <meta> in den ersten 1024 Bytes, dann eine XML-Deklaration), mit seinem
// Namen im WHATWG-Encoding-Standard ("Shift_JIS", "KOI8-R"). Leer, wenn keiner
// deklariert ist, der Browser die Angabe nicht kennt oder sie UTF-8 oder
// Windows-1252 meint.
std::string FremderZeichensatz(std::string_view text);

struct TZeichensatzWahl {
    TZeichensatz Art; // zsWindows1252, zsUTF8 oder zsFremd
    std::string Name; // Name im Standard, z. B. "ISO-8859-15"
};

// Löst eine Bezeichnung auf, wie ein Browser sie liest: Groß- und
// Kleinschreibung und Leerraum außen zählen nicht, "latin1" ist Windows-1252,
// "x-sjis" Shift_JIS. Nichts für Unbekanntes und für UTF-16.
std::optional<TZeichensatzWahl> ZeichensatzAufloesen(std::string_view bezeichnung);

// Text des Zeichensatzes (Name wie oben) als UTF-8; Bytes, die nicht
// decodieren, als U+FFFD.
std::string NachUtf8(std::string_view text, const std::string& zeichensatz);

// Zurück in den Zeichensatz; was er nicht kennt, als "&#N;".
std::string AusUtf8(std::string_view text, const std::string& zeichensatz);

// Ein fremder Zeichensatz, den ICU hier hat, unter seinem Namen im Standard;
// Zeichensätze mit demselben Decoder nur einmal. hoch: das Zeichen jedes
// Bytes ab 0x80 (U+FFFD, wo keins), wenn jedes Byte für sich ein Zeichen ist;
// leer bei Zeichensätzen aus mehreren Bytes.
struct TFremderZeichensatz {
    std::string Name;
    std::vector<char16_t> Hoch;
};

// Alle, einmal ermittelt: so findet das Zurücksetzen, in welchem Zeichensatz
// eine Umwandlung mit gewähltem Zeichensatz die Seite gelesen hat.
const std::vector<TFremderZeichensatz>& FremdeZeichensaetze();
