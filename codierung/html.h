// HTML-Entity-Codierung.
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

// Leerzeichen bleibt Leerzeichen, sonst "&#N;" mit dem Bytewert.
std::string ZeichenAlsEntity(unsigned char c);

std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen);

// Dasselbe; klartext bekommt aus demselben Durchgang, was das Ergebnis zeigt:
// dieselben Zeilenregeln und gelöschten Kommentare, der Fließtext aber
// unverändert statt als Referenzen, ohne nach vorn gerückte Zeichensatz-Angabe.
// Für die Prüfung eines Ergebnisses.
std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen, std::string& klartext);

// Dasselbe Ergebnis blockweise nach senke.
void HTMLCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                  std::size_t block = StandardBlock);
