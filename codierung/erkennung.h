// Erkennen, ob eine Seite schon ein Ergebnis dieses Programms ist: damit ein
// zweiter Lauf über einen Ordner nichts doppelt codiert und das Zurücksetzen
// nur ersetzt, was das Programm selbst geschrieben hat.
#pragma once

#include "codierung/optionen.h"

#include <optional>
#include <string_view>

// Der Modus, dessen vollständiges Ergebnis der ganze Text ist, oder nichts.
// Was neben einem Ergebnis lesbar steht, soll die nächste Umwandlung noch
// verstecken:
// - js und js2: nur Vorspann (BOM, Doctype, Zeichensatz-Angabe, Richtlinie),
//   ein oder zwei Skripte, wie nur der Codierer sie schreibt, und der Hinweis
//   (mit CR LF dahinter, wie in einer Datei);
// - html: der Fließtext besteht nur aus Referenzen und Leerzeichen, mindestens
//   eine davon "&#", und Skripte, HTML-Kommentare und Rohtext (xmp, iframe,
//   plaintext ...) enthalten nur Leerraum. Tags und Stile lässt die
//   HTML-Codierung lesbar, Skripte und Kommentare auch; ein Ergebnis mit ihnen
//   gilt trotzdem nicht: Die HTML-Codierung ließe es unverändert, die
//   Skript-Codierungen versteckten sie.
// Das Ergebnis des Mail-Modus wird nicht erkannt: dieselben codierten Links
// schreibt auch die Seite e-Mail, und Seiten tragen sie von Hand.
std::optional<TCodierung> BereitsCodiert(std::string_view text);

// Kann ergebnis (wie es in der Datei steht, mit CR LF) das sein, was das
// Umwandeln aus dem Text original geschrieben hat? Zuerst der Modus, den die
// Form nennt: Hat ergebnis den Rahmen eines Skript-Ergebnisses, js oder js2
// mit den Optionen, die es zeigt, und ist es ganz eines, nur diese; sonst mail
// und html mit jeder Wahl der Zeilen und Kommentare. Jeweils im Zeichensatz,
// den die Seite angibt, und dann in jedem anderen, den eine Umwandlung mit
// gewähltem Zeichensatz (-z) genommen haben kann.
bool IstCodierungVon(std::string_view original, std::string_view ergebnis);
