// Verteilung einer Seite auf den Codierer des gewählten Modus.
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen);

struct TErwartung;

// Dasselbe; erwartung bekommt nebenbei, was das Ergebnis zeigen muss, für
// CodierungPruefen. Ohne erwartung.ermitteln, im Mail-Modus und bei einem
// fremden Zeichensatz bleibt sie leer.
std::string SeiteCodieren(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung);

// Der Zeichensatz, aus dem SeiteCodieren die Seite erst nach UTF-8 liest: bei
// "automatisch" der, den die Seite angibt, bei zsFremd der gewählte; sonst leer.
std::string FremderZeichensatzFuer(std::string_view text, const TCodierOptionen& optionen);

// Dasselbe Ergebnis blockweise nach senke; nur eine Seite in einem fremden
// Zeichensatz geht am Stück.
void SeiteCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                   std::size_t block = StandardBlock);
