// Erzeugte Eingaben für die Benchmarks.
#pragma once

#include <cstddef>
#include <string>

// Eine realistische Seite: Markup, Fließtext mit Windows-1252-Umlauten,
// Skripte mit beiden Kommentarformen, Stile, Referenzen, Links mit Query.
std::string RealistischeSeite(std::size_t mindestens);

// Dieselbe Seite in UTF-8, wie die meisten heutigen Seiten.
std::string RealistischeSeiteUtf8(std::size_t mindestens);

// Eine minifizierte Seite auf einer einzigen Zeile: Kopf mit Zeichensatz-Angabe,
// Rumpf und ein großes Skript mit vielen "//" in Zeichenketten, ohne "-->".
std::string EinzeiligesSkript(std::size_t groesse);

// Reiner Fließtext in Absätzen.
std::string Fliesstext(std::size_t groesse);
