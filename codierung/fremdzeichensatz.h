// Zeichensätze außer UTF-8 und Windows-1252 (Shift_JIS, KOI8-R, ISO-8859-15,
// ...), über ICU. Die schnellen Wege für ASCII, UTF-8 und Windows-1252 bleiben
// bei den Codierern.
#pragma once

#include <string>
#include <string_view>

// Der Zeichensatz, den die Seite deklariert, wie ein Browser ihn findet (BOM,
// dann <meta> in den ersten 1024 Bytes, dann eine XML-Deklaration), nach den
// Bezeichnungen des WHATWG-Encoding-Standards als ICU-Name. Leer, wenn keiner
// deklariert ist, ICU ihn nicht kennt oder er UTF-8 oder Windows-1252 ist.
std::string FremderZeichensatz(std::string_view text);

// Text des Zeichensatzes als UTF-8; Bytes, die nicht decodieren, als U+FFFD.
std::string NachUtf8(std::string_view text, const std::string& zeichensatz);

// Zurück in den Zeichensatz; was er nicht kennt, als "&#N;".
std::string AusUtf8(std::string_view text, const std::string& zeichensatz);
