// Umwandeln von Dateien an Ort und Stelle, mit Sicherungskopie daneben.
#pragma once

#include "codierung/optionen.h"
#include "codierung/pruefung.h"
#include "codierung/seite.h"
#include "dateien/dateifehler.h"
#include "dateien/plattform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Wie SeiteCodieren mit Erwartung; Tests setzen hier einen fehlerhaften
// Codierer ein.
using TCodierer = std::string (*)(std::string_view text, TCodierOptionen optionen,
                                  TErwartung& erwartung);

// Pfad der Sicherungskopie: "~" vor die Endung, eine mehr für jede schon
// vorhandene Datei dieses Namens ("index.htm" -> "index.~htm" -> "index.~~htm").
// Legt nichts an.
std::string SicherungskopieName(const std::string& pfad);

// Liest die Datei, codiert den Inhalt mit SeiteCodieren, prüft das Ergebnis
// (CodierungPruefen), schreibt auf Wunsch die Sicherungskopie und ersetzt die
// Datei durch das Ergebnis. Wirft EDateiFehler (als EDateiPfadFehler) mit der
// deutschen Meldung samt vollem Pfad; die Datei bleibt dann, wie sie war, und
// ein abgewiesenes Ergebnis hinterlässt keine Sicherungskopie.
void DateiKonvertieren(const std::string& pfad, bool sicherungskopie, TCodierOptionen optionen,
                       TCodierer codierer = SeiteCodieren, bool pruefen = true);

// Die beiden Hälften davon ohne Schreiben, auch für die Kommandozeile: der Text
// der Datei, wie er codiert und gesichert wird (jede Zeile mit CR LF; eine
// Datei mit NUL-Byte wird abgewiesen), und das Ergebnis für die Datei ziel
// (ErgebnisPruefen). rechte und offen wie bei DateiInhaltLesen.
std::string SeitentextLesen(const std::string& pfad, plattform::TRechte* rechte = nullptr,
                            plattform::TDatei* offen = nullptr);
std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen,
                               const std::string& ziel, TCodierer codierer = SeiteCodieren,
                               bool pruefen = true);

// Wandelt die Dateien der Liste der Reihe nach um, wie DateiKonvertieren je
// Datei, und bricht beim ersten Fehler mit diesem ab: die Dateien davor sind
// umgewandelt, die danach unberührt. vorher(i) kommt vor Datei i, nachher(i),
// wenn sie fertig ist. Schneller als einzelne Aufrufe: die ersetzten Originale
// werden erst am Ende freigegeben.
void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher = {},
                            const std::function<void(std::size_t)>& nachher = {},
                            TCodierer codierer = SeiteCodieren, bool pruefen = true);

// Sicherungskopien der Seite, älteste zuerst ("index.~htm", "index.~~htm",
// ...), jeder Eintrag dieser Namen bis zur ersten Lücke, wie
// SicherungskopieName zählt.
std::vector<std::string> Sicherungskopien(const std::string& pfad);

// Ein Zurücksetzen: woher der Inhalt kommt, welche Kopien danach fehlen (die
// Quelle eingeschlossen, neueste zuerst) und die Größe der Seite vorher (0, wenn
// es sie nicht gibt) und nachher.
struct TZuruecksetzen {
    std::string Quelle;
    std::vector<std::string> Entfernt;
    std::uint64_t GroesseVorher = 0;
    std::uint64_t GroesseNachher = 0;
};

// Setzt die Seite Byte für Byte auf ihre neueste Sicherungskopie zurück und
// entfernt diese; mit alle auf die älteste, und die ganze Reihe fällt weg.
// Ersetzt wie DateiKonvertieren: scheitert das, bleiben Seite und Kopien, wie
// sie waren. Fehlt die Kopie, ist sie keine Datei oder nicht lesbar, bleibt
// alles unberührt. Mit probelauf wird nichts geschrieben. Wirft
// EDateiPfadFehler.
TZuruecksetzen DateiZuruecksetzen(const std::string& pfad, bool alle, bool probelauf = false);

// Die Zeile, mit der Kommandozeile und Oberfläche ein Zurücksetzen melden:
// "Datei PFAD: 5678 -> 1234 Bytes aus KOPIE, entfernt KOPIE".
std::string ZuruecksetzenBeschreiben(const std::string& pfad, const TZuruecksetzen& z);
