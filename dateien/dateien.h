// Umwandeln von Dateien an Ort und Stelle, mit Sicherungskopie daneben.
#pragma once

#include "codierung/optionen.h"
#include "codierung/textmodell.h"

#include <string>

// Pfad der Sicherungskopie: "~" vor die Endung, eine mehr für jede schon
// vorhandene Datei dieses Namens ("index.htm" -> "index.~htm" -> "index.~~htm").
// Legt nichts an.
std::string SicherungskopieName(const std::string& pfad);

// Liest die Datei, schreibt auf Wunsch zuerst die Sicherungskopie, codiert den
// Inhalt mit SeiteCodieren und ersetzt die Datei durch das Ergebnis. Wirft
// EDateiFehler (oder eine Ableitung) mit der deutschen Meldung samt vollem
// Pfad; die Datei bleibt dann, wie sie war.
void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen);
