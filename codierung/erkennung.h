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
//   plaintext ...) enthalten nur Leerraum. Stile und Tags bleiben auch im
//   Ergebnis lesbar; Skripte und Kommentare auch, aber ein Ergebnis mit ihnen
//   zählt nicht: Die HTML-Codierung ließe es unverändert, die Skript-Codierungen
//   versteckten sie.
// Das Ergebnis des Mail-Modus wird nicht erkannt: dieselben codierten Links
// schreibt auch die Seite e-Mail, und Seiten tragen sie von Hand.
std::optional<TCodierung> BereitsCodiert(std::string_view text);

// Kann ergebnis (wie es in der Datei steht, mit CR LF) das sein, was das
// Umwandeln aus dem Text original geschrieben hat? Ein ganzes Skript-Ergebnis
// wird nur als js oder js2 geprüft, mit den Optionen, die es zeigt; jedes
// andere als mail und html mit jeder Wahl der Zeilen und Kommentare. Zuerst
// im Zeichensatz, den die Seite angibt, dann in denen, die eine Umwandlung mit
// gewähltem Zeichensatz (-z) genommen haben kann.
bool IstCodierungVon(std::string_view original, std::string_view ergebnis);
