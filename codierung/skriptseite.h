// Gemeinsamer Vorlauf beider JavaScript-Codierungen.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

// Die Ansichten zeigen in bereinigt; darum weder kopier- noch verschiebbar.
struct TSkriptSeite {
    TSkriptSeite() = default;
    TSkriptSeite(const TSkriptSeite&) = delete;
    TSkriptSeite& operator=(const TSkriptSeite&) = delete;

    bool utf8 = false;
    std::string_view bom;             // bleibt ganz vorn, wird nicht codiert
    std::string bereinigt;            // die bereinigte Seite ohne BOM
    std::string_view doctype;         // führende Dokumenttyp-Deklaration, unverändert
    std::string_view zeichensatzName; // im Kopf deklarierter Zeichensatz, oder leer
    std::string_view rest;            // was codiert wird
};

// Zeichensatz bestimmen, BOM abtrennen, bereinigen und eine führende
// "<!doctype ...>" abtrennen, mit einer XML-Deklaration davor: Ein Browser liest
// sie nur vor allem anderen; von einem Skript geschrieben, fiele die Seite in
// den Quirks-Modus.
void SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt, TSkriptSeite& seite);

// BOM, Doctype und Zeichensatz-Angabe, die vor den Skripten stehen bleiben. Ein
// meta-Tag, das ein Skript schreibt, kommt zu spät: Der Browser hat den
// Zeichensatz dann schon gewählt, und Links und Formulare mit Umlauten würden
// anders codiert.
std::string SkriptSeiteVorspann(const TSkriptSeite& seite);
