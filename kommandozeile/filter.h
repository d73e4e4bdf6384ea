// Standardeingabe und Standardausgabe: der Filter und Ergebnisse nach --ausgabe.
#pragma once

#include "dateien/ordnerlauf.h"
#include "kommandozeile/kommandozeile.h"

#include <string>
#include <string_view>
#include <vector>

namespace kommandozeile {

// Wirft EDateiPfadFehler, wenn das Schreiben scheitert.
void Standardausgabe(std::string_view text);
bool DateienPruefen(const TAufruf& aufruf);
// Beide geben mit aufruf.SkriptHashes die Hashes der Skripte im Ergebnis
// zurück, sonst nichts.
std::vector<std::string> DateiNachAusgabe(const TSeitenOrt& quelle, const TAufruf& aufruf);
std::vector<std::string> StandardeingabeUmwandeln(const TAufruf& aufruf);
// Die Zeilen für --skript-hashes: Name (Steuerzeichen sichtbar), TAB, Hash.
std::vector<std::string> HashZeilen(const std::string& name,
                                    const std::vector<std::string>& hashes);

} // namespace kommandozeile
