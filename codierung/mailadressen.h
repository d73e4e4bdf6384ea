// Modus "nur E-Mail-Adressen": die Seite bleibt, wie sie ist, bis auf ihre
// Adressen, die wie das Ziel des Mail-Links als Referenzen stehen.
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Bytes [Anfang, Anfang + Laenge) der Seite: eine Adresse im Fließtext oder,
// mit Link, der Wert eines href, der mit "mailto:" beginnt.
struct TMailFund {
    std::size_t Anfang = 0;
    std::size_t Laenge = 0;
    bool Link = false;
    bool operator==(const TMailFund&) const = default;
};

// Die Fundstellen der Reihe nach, ohne Überlappung. Gelesen wird bis zum
// ersten NUL, wie nach den Zeilenregeln.
std::vector<TMailFund> MailAdressenFinden(std::string_view text, TCodierOptionen optionen);

// Die Seite bis zum ersten NUL, Byte für Byte, jede Fundstelle ersetzt durch
// MailZielCodieren; Zeilenenden bleiben, wie sie sind. Schieben die Referenzen
// die Zeichensatz-Angabe aus den ersten 1024 Bytes, kommt sie wie in der
// HTML-Codierung als <meta charset> nach vorn.
std::string MailAdressenCodieren(std::string_view text, TCodierOptionen optionen);

// Dasselbe in Blöcken von etwa block Bytes nach senke; im Speicher stehen nur die
// Fundstellen, nie das ganze Ergebnis.
void MailAdressenCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                          std::size_t block);
