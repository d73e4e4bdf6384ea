// Läufe über Dateien: die Eingaben sammeln, dann jede umwandeln oder
// zurücksetzen.
#pragma once

#include "dateien/dateizugriff.h"
#include "dateien/ordnerlauf.h"
#include "kommandozeile/kommandozeile.h"

#include <string>
#include <vector>

namespace kommandozeile {

// Eine Eingabe des Laufs: die Standardeingabe oder eine Seite.
struct TEingabeOrt {
    bool Standardeingabe = false;
    TSeitenOrt Ort;
    std::string Genannt; // wie auf der Kommandozeile, für den Fortschritt
};

std::vector<TEingabeOrt> EingabenSammeln(const TAufruf& aufruf, std::vector<std::string>& fehler,
                                         std::vector<std::string>& hinweise);
// hashZeilen bekommt mit --skript-hashes die Zeilen der Seite. Seiten eines
// Ordners warten im Stapel auf das gemeinsame Abschließen.
std::string Umwandeln(const TEingabeOrt& e, const TAufruf& aufruf, TLaufBericht& bericht,
                      std::vector<std::string>& hashZeilen, TStapel& stapel);
std::string Zuruecksetzen(const TEingabeOrt& e, const TAufruf& aufruf, TLaufBericht& bericht,
                          TStapel& stapel);

} // namespace kommandozeile
