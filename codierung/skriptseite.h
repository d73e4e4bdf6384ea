// Gemeinsamer Vorlauf beider JavaScript-Codierungen.
#pragma once

#include "codierung/optionen.h"

#include <string>
#include <string_view>

struct TSkriptSeite {
    bool utf8 = false;
    std::string_view bom;     // bleibt ganz vorn, wird nicht codiert
    std::string bereinigt;    // die bereinigte Seite ohne BOM
    std::string_view doctype; // führende Dokumenttyp-Deklaration, unverändert
    std::string_view rest;    // was codiert wird
};

// Zeichensatz bestimmen, BOM abtrennen, bereinigen und eine führende
// "<!doctype ...>" abtrennen: Ein Browser liest sie nur vor allem anderen; von
// einem Skript geschrieben, fiele die Seite in den Quirks-Modus.
TSkriptSeite SkriptSeiteVorbereiten(std::string_view text, TZeichensatz gewaehlt);
