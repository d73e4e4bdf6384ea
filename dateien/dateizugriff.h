// Bausteine der Dateiumwandlung, auch für die Kommandozeile: Lesen, exklusives
// Anlegen der Sicherungskopie, Ersetzen über eine temporäre Datei.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// Schreibt alles auf den Deskriptor oder meldet false; kurze Schreibvorgänge
// werden fortgesetzt, bis write einen Fehler liefert.
bool AllesSchreiben(int fd, std::string_view inhalt);

// Eine Datei (kein Ordner, auch kein Link auf einen) dieses Namens gibt es.
// Ein ins Leere zeigender Link zählt mit: an seiner Stelle darf nichts entstehen.
bool DateiExistiert(const std::string& pfad);

// Ganzer Inhalt einer gewöhnlichen Datei als Bytes; wirft die Öffnen-Meldung.
// rechte bekommt auf Wunsch ihre Zugriffsrechte, offen den noch offenen
// Deskriptor, den dann der Aufrufer schließt.
std::string DateiInhaltLesen(const std::string& pfad, mode_t* rechte = nullptr,
                             int* offen = nullptr);

// Dasselbe wie ZeilenAlsText(TextInZeilen(text)) in einem Durchgang, ohne
// Zeilenliste: jede Zeile mit CR LF, alles ab dem ersten NUL entfällt.
std::string ZeilenNormalisiert(std::string_view text);

// Dasselbe an Ort und Stelle: steht schon jede Zeile mit CR LF da (etwa in
// jedem Ergebnis der Skript-Codierungen), fehlt höchstens das letzte CR LF,
// und der Text wird nicht kopiert.
void ZeilenNormalisieren(std::string& text);

// Wirft MeldungNulByte, wenn der Inhalt ein NUL-Byte enthält.
void OhneNulByte(std::string_view inhalt, const std::string& pfad);

// Schreibt die Sicherungskopie zu pfad und gibt ihr erst dann, exklusiv, ihren
// Namen (nie über eine vorhandene Datei); gibt ihren Pfad zurück.
std::string SicherungskopieAnlegen(const std::string& pfad, std::string_view inhalt, mode_t rechte);

// Ersetzt den Inhalt der Datei als Ganzes: erst wenn alles in einer temporären
// Datei im selben Ordner steht, tritt sie per rename an die Stelle des Originals.
// Ein Link bleibt Link, sein Ziel wird ersetzt; Rechte und Eigentümer bleiben.
void DateiErsetzen(const std::string& pfad, std::string_view inhalt);
