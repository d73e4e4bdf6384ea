// Kommandozeilen-Konverter: Filter, Umwandeln von Dateien, Mail-Link.
//
// Aufbau: ArgumenteLesen prüft den Aufruf und sagt, ob es weitergeht;
// Ausfuehren erledigt die Arbeit und wirft Dateifehler; nur Hauptprogramm
// schreibt Meldungen und wählt den Exit-Code.
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"
#include "dateien/dateien.h"
#include "dateien/ordnerlauf.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Exit-Codes; nach einem Signal 128 + dessen Nummer (SIGINT 130, SIGTERM 143).
inline constexpr int ExitFertig = 0;
inline constexpr int ExitDateifehler = 1;
inline constexpr int ExitAufruf = 2;
inline constexpr int ExitSignal = 128;
// Rückgabe von ArgumenteLesen, wenn die Arbeit beginnen kann.
inline constexpr int Weiter = -1;

enum class TArt { Filter, Dateien, Zuruecksetzen, Mail };

// Die Codierer eines Laufs: am Stück, mit Erwartung für die Prüfung, für
// Dateien und jedes geprüfte Ergebnis; blockweise in eine Senke für die
// Standardausgabe ohne Prüfung. Tests setzen hier fehlerhafte ein.
struct TCodierwerk {
    TCodierer AmStueck = SeiteCodieren;
    std::function<void(std::string_view text, const TCodierOptionen& optionen, TSenke& senke)>
        Blockweise = [](std::string_view text, const TCodierOptionen& optionen, TSenke& senke) {
            SeiteCodieren(text, optionen, senke);
        };
};

// -q: nur Fehler; -v: auch eine Zeile je umgewandelter Datei.
enum class TAusfuehrlichkeit { Still, Normal, Jede };

struct TAufruf {
    TArt Art = TArt::Filter;
    TCodierOptionen Optionen;
    // Dateien und Ordner in der angegebenen Reihenfolge; "-" ist die Standardeingabe.
    std::vector<std::string> Eingaben;
    bool Sicherungskopien = true;
    bool Rekursiv = false;
    TSuchRegeln Suche;
    // "-" ist die Standardausgabe.
    std::optional<std::string> Ausgabe;
    std::string Mail;
    std::optional<std::string> Beschreibung;
    bool BeschreibungCodieren = true;
    // UTF-8, wie es die Kommandozeile liefert.
    std::optional<std::string> Betreff;
    // --pruefen bzw. --ohne-pruefung; ohne beides werden Dateien geprüft, die
    // Standardeingabe nicht.
    std::optional<bool> Pruefen;
    bool Alle = false;
    bool Probelauf = false;
    bool Erneut = false;
    bool LinksFolgen = false;
    bool Erzwingen = false;
    // Je Skript eines Ergebnisses eine Zeile "DATEI<TAB>sha256-..." auf die
    // Standardausgabe.
    bool SkriptHashes = false;
    TAusfuehrlichkeit Ausfuehrlichkeit = TAusfuehrlichkeit::Normal;
    TCodierwerk Codierer;
    // Optionen, die im gewählten Modus nichts bewirken; sie gehen als Warnung
    // auf die Standardfehlerausgabe.
    std::vector<std::string> Warnungen;
};

// Liest die Argumente (ohne den Programmnamen) nach aufruf. Gibt Weiter zurück,
// oder den Exit-Code mit dem Text in text: Hilfe bzw. Version (ExitFertig, für
// die Standardausgabe) oder die Fehlermeldung (ExitAufruf).
int ArgumenteLesen(const std::vector<std::string>& argumente, TAufruf& aufruf, std::string& text);

// Meldet vor jeder Datei: n-te von m, Pfad wie angegeben.
using TFortschritt = std::function<void(std::size_t n, std::size_t m, const std::string& pfad)>;

// Eine Zeile je Datei für die Standardausgabe (Zurücksetzen, Probelauf, -v).
using TZeileMelden = std::function<void(const std::string& zeile)>;

// Was ein Lauf über Dateien ergab.
struct TLaufBericht {
    std::size_t Erledigt = 0;
    std::size_t Uebersprungen = 0;
    std::vector<std::string> Fehler;   // je Datei oder Ordner, der scheiterte
    std::vector<std::string> Hinweise; // übersprungene Seiten und Links
    // SIGINT oder SIGTERM: der Lauf hörte nach Datei Bearbeitet von Gesamt auf.
    int Abbruch = 0;
    std::size_t Bearbeitet = 0;
    std::size_t Gesamt = 0;
};

// Führt den gelesenen Aufruf aus. Über Dateien geht es an jeder vorbei, die
// scheitert: ihre Meldung steht danach in bericht, und das Ergebnis ist
// false. Filter und Mail-Link werfen EDateiFehler.
// hashMelden bekommt die Zeilen von --skript-hashes (ohne: die Standardausgabe).
bool Ausfuehren(const TAufruf& aufruf, const TFortschritt& fortschritt, TLaufBericht& bericht,
                const TZeileMelden& zeileMelden = {}, const TZeileMelden& hashMelden = {});

// Meldet jeden Fehler auf Deutsch und gibt den Exit-Code zurück; wirft nie.
int Hauptprogramm(int argc, char** argv, const TCodierwerk& codierer = {});
