// Umwandeln von Dateien an Ort und Stelle, mit Sicherungskopie daneben, und
// das Zurücksetzen aus ihr.
#pragma once

#include "codierung/optionen.h"
#include "codierung/pruefung.h"
#include "codierung/seite.h"
#include "dateien/dateifehler.h"
#include "dateien/ordnerlauf.h"
#include "plattform/plattform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TStapel;

// Wie SeiteCodieren mit Erwartung; Tests setzen hier einen fehlerhaften
// Codierer ein.
using TCodierer = std::string (*)(std::string_view text, TCodierOptionen optionen,
                                  TErwartung& erwartung);

// Pfad der Sicherungskopie: "~" vor die Endung, eine mehr für jede schon
// vorhandene Datei dieses Namens ("index.htm" -> "index.~htm" -> "index.~~htm").
// Legt nichts an.
std::string SicherungskopieName(const std::string& pfad);

// Sicherungskopien der Seite, älteste zuerst ("index.~htm", "index.~~htm",
// ...), jeder Eintrag dieser Namen bis zur ersten Lücke.
std::vector<std::string> Sicherungskopien(const std::string& pfad);

// Wie ein Lauf mit Seiten umgeht.
struct TDateiRegeln {
    bool Sicherungskopie = true;
    // Jedes Ergebnis vor dem Schreiben zurücklesen (CodierungPruefen).
    bool Pruefen = true;
    // Auch eine Seite umwandeln, die schon ein Ergebnis ist (BereitsCodiert).
    bool Erneut = false;
    // Zurücksetzen auch, wenn die Seite nach dem Umwandeln geändert wurde; sie
    // bleibt dann als weitere Sicherungskopie.
    bool Erzwingen = false;
    // Nur ermitteln, was geschähe; nichts schreiben.
    bool Probelauf = false;
    // Die Hashes der Skripte im Ergebnis ermitteln (TUmgewandelt::SkriptHashes).
    bool SkriptHashes = false;
};

enum class TUmwandlung {
    Umgewandelt,
    BereitsUmgewandelt, // übersprungen: schon ein Ergebnis
    Unveraendert,       // das Ergebnis wäre die Seite selbst: nichts geschrieben
};

struct TUmgewandelt {
    TUmwandlung Art = TUmwandlung::Umgewandelt;
    std::optional<TCodierung> Erkannt; // bei BereitsUmgewandelt: wessen Ergebnis
    std::string Kopie;                 // Pfad der Sicherungskopie, leer ohne
    std::uint64_t GroesseVorher = 0;
    std::uint64_t GroesseNachher = 0;
    // Mit TDateiRegeln::SkriptHashes: "sha256-..." je Skript des Ergebnisses,
    // bei BereitsUmgewandelt der Seite.
    std::vector<std::string> SkriptHashes;
    // Kopien, die der Seite glichen (ein früherer Lauf endete vor dem
    // Ersetzen): entfernt, im Probelauf nur genannt.
    std::vector<std::string> Veraltet;
};

// Liest die Seite, codiert ihren Text (jede Zeile mit CR LF) mit
// SeiteCodieren, prüft das Ergebnis (CodierungPruefen), schreibt auf Wunsch
// die Sicherungskopie (Byte für Byte die Datei, wie sie war) und ersetzt die
// Seite durch das Ergebnis. Seite und Kopie behalten Eigentümer, Rechte und
// erweiterte Attribute; beide stehen auf der Platte, bevor sie ihren Namen
// bekommen. Ein anderer Lauf auf demselben Ordner wartet so lange. Wirft
// EDateiPfadFehler mit der deutschen Meldung samt vollem Pfad; die Seite
// bleibt dann, wie sie war, und ein abgewiesenes Ergebnis hinterlässt keine
// Sicherungskopie. Mit stapel wartet das Ersetzen (samt Kopie) auf
// stapel->Abschliessen(): so teilen sich die Seiten eines Ordners das Warten
// auf die Platte; Fehler dabei meldet der Stapel.
TUmgewandelt SeiteUmwandeln(const TSeitenOrt& ort, TCodierOptionen optionen,
                            const TDateiRegeln& regeln, TCodierer codierer = SeiteCodieren,
                            TStapel* stapel = nullptr);

// Dasselbe für einen Pfad, den der Benutzer gewählt hat: Links darin zählen
// als gewählt, einmal vorher aufgelöst; umgewandelt wird die Datei, auf die
// sie zeigen.
TUmgewandelt DateiKonvertieren(const std::string& pfad, bool sicherungskopie,
                               TCodierOptionen optionen, TCodierer codierer = SeiteCodieren,
                               bool pruefen = true);

// Der Text einer Datei, wie er codiert wird (jede Zeile mit CR LF; eine Datei
// mit NUL-Byte wird abgewiesen; nie über einen Link), und das geprüfte Ergebnis
// für die Datei ziel.
std::string SeitentextLesen(const TSeitenOrt& ort);
std::string SeitentextCodieren(std::string_view text, TCodierOptionen optionen,
                               const std::string& ziel, TCodierer codierer = SeiteCodieren,
                               bool pruefen = true);

// Schreibt inhalt nach pfad, neu oder an die Stelle der Datei dort, die auf
// Wunsch vorher ihre Sicherungskopie bekommt; wie beim Umwandeln nie über einen
// Link, außer mit linksFolgen.
void DateiSchreiben(const std::string& pfad, std::string_view inhalt, bool sicherungskopie,
                    bool linksFolgen);

// Wandelt die Dateien der Liste der Reihe nach um, wie DateiKonvertieren je
// Datei, und bricht beim ersten Fehler mit diesem ab: die Dateien davor sind
// umgewandelt, die danach unberührt. vorher(i) kommt vor Datei i, nachher(i),
// wenn sie fertig ist.
void DateilisteKonvertieren(const std::vector<std::string>& pfade, bool sicherungskopie,
                            TCodierOptionen optionen,
                            const std::function<void(std::size_t)>& vorher = {},
                            const std::function<void(std::size_t)>& nachher = {},
                            TCodierer codierer = SeiteCodieren, bool pruefen = true);

// Ein Zurücksetzen: woher der Inhalt kommt, welche Kopien danach fehlen (die
// Quelle eingeschlossen, neueste zuerst), die Größe der Seite vorher (0, wenn
// es sie nicht gibt) und nachher, und wo die geänderte Seite bei Erzwingen
// geblieben ist.
// Quelle ist leer, wenn nichts zurückzusetzen war: die Kopien waren veraltet.
struct TZuruecksetzen {
    std::string Quelle;
    std::vector<std::string> Entfernt;
    std::uint64_t GroesseVorher = 0;
    std::uint64_t GroesseNachher = 0;
    std::string Gesichert;
    // Kopien, die der Seite glichen: ein früherer Lauf endete, bevor er die
    // Seite ersetzte bzw. die Kopie entfernte. Sie sind entfernt.
    std::vector<std::string> Veraltet;
    // Erzwungen mit alle: neuere Stände, die keine Ergebnisse des vorigen
    // waren, unter ihrem neuen Namen (vorher, nachher).
    std::vector<std::pair<std::string, std::string>> Behalten;
};

// Setzt die Seite Byte für Byte auf ihre neueste Sicherungskopie zurück und
// entfernt diese; mit alle auf die älteste, und die ganze Reihe fällt weg.
// Nur, was das Umwandeln geschrieben hat: ist die Seite kein Ergebnis der
// neuesten Kopie (oder mit alle eine Kopie keines der vorigen), wurde sie
// danach geändert, und alles bleibt (MeldungNachUmwandelnGeaendert), außer mit
// regeln.Erzwingen: dann geht kein Stand verloren, die geänderte Seite und
// jeder neuere Stand bleiben als Kopien. Kopien, die der Seite gleichen (samt
// abgeleiteten darüber), sind veraltet und fallen vorher weg. Jeder Schritt
// ist so geordnet, dass ein Abbruch an jeder Stelle jeden Stand auf der Platte
// lässt. Die Seite wird nie weiter lesbar als vorher. Wirft EDateiPfadFehler
// (EKeineSicherungskopie ohne Kopie).
// Mit stapel wartet ein gewöhnliches Zurücksetzen wie beim Umwandeln.
TZuruecksetzen SeiteZuruecksetzen(const TSeitenOrt& ort, bool alle, const TDateiRegeln& regeln,
                                  TStapel* stapel = nullptr);

// Dasselbe für einen gewählten Pfad (ein Link dort zählt als gewählt).
TZuruecksetzen DateiZuruecksetzen(const std::string& pfad, bool alle, bool probelauf = false,
                                  bool erzwingen = false);

// Die Zeile, mit der Kommandozeile und Oberfläche ein Zurücksetzen melden:
// "Datei PFAD: 5678 -> 1234 Bytes aus KOPIE, entfernt KOPIE".
std::string ZuruecksetzenBeschreiben(const std::string& pfad, const TZuruecksetzen& z);

// Wie die Kommandozeile und die Oberfläche eine übersprungene Seite melden.
std::string UebersprungenBeschreiben(const std::string& pfad, const TUmgewandelt& u);
