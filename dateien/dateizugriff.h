// Bausteine der Dateiumwandlung, auch für die Kommandozeile: Pfade zerlegen,
// Lesen, exklusives Anlegen der Sicherungskopie, Ersetzen über eine temporäre
// Datei.
#pragma once

#include "dateien/plattform.h"

#include <string>
#include <string_view>

// Ein Pfad in Teilen, die auf ihn zeigen: der Ordner samt Trenner am Ende
// (leer, wenn keiner), der Name dahinter und dessen Endung ab dem letzten
// Punkt (leer, wenn er keinen hat).
struct TPfadTeile {
    std::string_view Ordner;
    std::string_view Name;
    std::string_view Endung;
};
TPfadTeile PfadZerlegen(std::string_view pfad);

// Eine Datei (kein Ordner, auch kein Link auf einen) dieses Namens gibt es.
// Ein ins Leere zeigender Link zählt mit: an seiner Stelle darf nichts entstehen.
bool DateiExistiert(const std::string& pfad);

// Ganzer Inhalt einer gewöhnlichen Datei als Bytes; wirft die Öffnen-Meldung.
// rechte bekommt auf Wunsch ihre Zugriffsrechte, offen die noch offene Datei.
std::string DateiInhaltLesen(const std::string& pfad, plattform::TRechte* rechte = nullptr,
                             plattform::TDatei* offen = nullptr);

// Wirft MeldungNulByte, wenn der Inhalt ein NUL-Byte enthält.
void OhneNulByte(std::string_view inhalt, const std::string& pfad);

// Wirft "Stream-Write-Fehler" für ziel, wenn ein Ergebnis ein NUL-Byte
// enthält: das kann nur ein Fehler der Codierung sein, und die Zeilenregeln
// schnitten alles dahinter ab.
void ErgebnisPruefen(std::string_view ergebnis, const std::string& ziel);

// Schreibt die Sicherungskopie zu pfad und gibt ihr erst dann, exklusiv, ihren
// Namen (nie über eine vorhandene Datei); gibt ihren Pfad zurück.
std::string SicherungskopieAnlegen(const std::string& pfad, std::string_view inhalt,
                                   plattform::TRechte rechte);

// Ersetzt den Inhalt der Datei als Ganzes: erst wenn alles in einer temporären
// Datei im selben Ordner steht, tritt sie per rename an die Stelle des Originals.
// Ein Link bleibt Link, sein Ziel wird ersetzt; Rechte und Eigentümer bleiben.
void DateiErsetzen(const std::string& pfad, std::string_view inhalt);
