// Standardeingabe und Standardausgabe: der Filter und Ergebnisse nach --ausgabe.
#pragma once

#include "kommandozeile/kommandozeile.h"

#include <string>
#include <string_view>

namespace kommandozeile {

// Wirft EDateiPfadFehler, wenn das Schreiben scheitert.
void Standardausgabe(std::string_view text);
bool DateienPruefen(const TAufruf& aufruf);
void DateiNachAusgabe(const std::string& quelle, const TAufruf& aufruf);
void StandardeingabeUmwandeln(const TAufruf& aufruf);

} // namespace kommandozeile
