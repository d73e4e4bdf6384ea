// Prüfung eines Ergebnisses vor dem Schreiben: die Skripte einer
// JavaScript-Codierung so zurückgelesen, wie ein Browser sie ausführte, die
// Referenzen der HTML-Codierung aufgelöst, und beides verglichen mit dem, was
// die Seite zeigen muss.
#pragma once

#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/optionen.h"
#include "codierung/skriptseite.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Vergleicht ergebnis mit dem, was SeiteCodieren(text, optionen) zeigen muss:
// bei js und js2 schreiben die Skripte die bereinigte Seite (jeder |WieOft|-te
// Buchstabe oder jede Ziffer escapt), davor stehen nur BOM, Doctype und
// Zeichensatz-Angabe, dahinter der noscript-Hinweis; bei html ergeben die
// aufgelösten Referenzen den Text der Seite nach Zeilenregeln und gelöschten
// Kommentaren, bei mail die Seite selbst. Eine Seite in einem anderen
// deklarierten Zeichensatz zählt in dem, was ihr Zeichensatz ergibt. Leer,
// oder was abweicht und wo.
std::string CodierungPruefen(std::string_view text, TCodierOptionen optionen,
                             std::string_view ergebnis);

// Was ein Ergebnis zeigen muss, beim Codieren nebenbei aus der Seite ermittelt
// (SeiteCodieren mit Erwartung): bei js und js2 die vorbereitete, bereinigte
// Seite, bei html der Klartext und ob die Seite UTF-8 ist. Es stammt aus der
// Seite, nicht aus dem Ergebnis, und die Prüfung liest das Ergebnis selbst
// zurück: ein Fehler beim Schreiben fällt so weiter auf, nur Bereinigen und
// Klartext laufen nicht ein zweites Mal.
struct TErwartung {
    enum class TArt { Keine, Skript, Html };
    bool ermitteln = true;  // false: ohne Prüfung kostet es nichts
    TArt art = TArt::Keine; // Keine: die Prüfung ermittelt selbst
    TSkriptSeite skriptSeite;
    // Der Text, den eine Skript-Codierung codiert hat, wenn er nicht die Seite
    // selbst ist (ohne die Tags ihrer Richtlinie): skriptSeite zeigt auch in ihn.
    std::string codierterText;
    std::string klartext;
    bool utf8 = false;
};

// Dasselbe mit dem, was das Codieren derselben Seite mit denselben Optionen
// ermittelt hat; passt es nicht zum Modus, ermittelt die Prüfung selbst.
std::string CodierungPruefen(std::string_view text, const TCodierOptionen& optionen,
                             std::string_view ergebnis, const TErwartung& erwartung);

enum class TSkriptArt { Escape, Array };

// Anfang und Ende der Skripte beider Codierungen, wie die Codierer sie schreiben.
inline const std::string EscapeAnfang = std::string(SkriptOeffnung).append(EscapeSkriptAnfang);
inline const std::string EscapeEnde(EscapeSkriptEnde);
inline const std::string ArrayAnfang = std::string(SkriptOeffnung).append(ArraySkriptAnfang);
inline const std::string ArrayEnde(ArraySkriptEnde);

struct TSkriptTeil {
    std::u16string text;
    // Nur Escape: je ASCII-Buchstabe oder -Ziffer des Teils, ob er escapt war.
    std::vector<bool> escapt;
};

struct TDekodiert {
    std::vector<TSkriptTeil> teile;
    std::string_view nachspann; // alles hinter dem letzten Skript
    std::string nonce;          // die des ersten Skripts, leer ohne
};

// Länge der Öffnung eines Skripts der Art am Anfang von s, bis hinter den
// Anfang des Skripttexts, oder 0. Mit nonce nur mit genau dieser (leer: ohne
// Attribut), ohne mit jeder; gelesen bekommt sie.
std::size_t SkriptOeffnungLesen(std::string_view s, TSkriptArt art, const std::string* nonce,
                                std::string_view* gelesen = nullptr);

// skripte beginnt mit dem ersten Skript. Liefert eine Fehlerbeschreibung oder
// leer; streng: alles, was der Codierer nie schreibt, ist ein Fehler. Die
// Skripte dürfen jede Nonce tragen.
std::string SkripteDekodieren(std::string_view skripte, TSkriptArt art, TDekodiert& ergebnis);

// Was die Erkennung über die Skripte wissen muss, ohne ihren Text aufzubauen.
struct TSkriptForm {
    std::size_t teile = 0;
    // Nur Escape: die Stelle (ab 1) des ersten escapten Buchstabens oder der
    // ersten escapten Ziffer unter denen seines Teils, im ersten Teil mit
    // einem; 0, wenn keiner escapt war.
    std::int32_t erstesEscapt = 0;
    std::string nonce;          // die des ersten Skripts, leer ohne
    std::string_view nachspann; // alles hinter dem letzten Skript
};

// Liest die Skripte so streng wie SkripteDekodieren.
std::string SkriptFormLesen(std::string_view skripte, TSkriptArt art, TSkriptForm& form);

// Die Zeichen eines Bytetexts als UTF-16-Einheiten: UTF-8-Folgen als ihr
// Codepunkt, sonst jedes Byte; in Windows-1252 die Bytes 0x80 bis 0x9F als ihr
// Zeichen, wo es eins gibt.
std::u16string AlsUtf16(std::string_view text, bool utf8);
