// Erkennen, ob eine Seite schon ein Ergebnis dieses Programms ist: damit ein
// zweiter Lauf über einen Ordner nichts doppelt codiert und das Zurücksetzen
// nur ersetzt, was das Programm selbst geschrieben hat.
#pragma once

#include "codierung/optionen.h"

#include <optional>
#include <string_view>

// Der Modus, dessen Ergebnis der Text ist, oder nichts:
// - js und js2: vor den Skripten steht höchstens BOM, Doctype, XML- und
//   Zeichensatz-Angabe, und die Skripte lesen sich so, wie nur der Codierer sie
//   schreibt;
// - html: der sichtbare Text der Seite besteht nur aus Zeichenreferenzen (ein
//   zweites Codieren machte aus jeder sichtbaren Referenz ihren Quelltext).
// Das Ergebnis des Mail-Modus wird nicht erkannt: dieselben codierten Links
// schreibt auch die Seite e-Mail, und Seiten tragen sie von Hand.
std::optional<TCodierung> BereitsCodiert(std::string_view text);

// Kann ergebnis (wie es in der Datei steht, mit CR LF) das sein, was das
// Umwandeln aus dem Text original in irgendeinem Modus mit irgendwelchen
// Optionen geschrieben hat? Geprüft wird wie vor dem Schreiben, mit dem
// Zeichensatz, den die Seite angibt.
bool IstCodierungVon(std::string_view original, std::string_view ergebnis);
