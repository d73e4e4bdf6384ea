// Startet das gebaute Kommandozeilenprogramm und fängt seine Ausgaben ein.
#pragma once

#include "dateien/dateien.h"
#include "kommandozeile/kommandozeile.h"

#include <filesystem>
#include <string>
#include <vector>

namespace testhilfen {

struct TLauf {
    int exitCode = -1;
    std::string ausgabe; // Standardausgabe
    std::string fehler;  // Standardfehler
};

// Läuft im Ordner ordner, mit eingabe als Standardeingabe (aus einer Datei).
// Mit ausgabeNach geht die Standardausgabe dorthin statt in ausgabe.
TLauf Starten(const std::vector<std::string>& argumente, const std::string& eingabe = {},
              const std::filesystem::path& ordner = std::filesystem::current_path(),
              const std::filesystem::path& ausgabeNach = {});

// Wie Starten, aber ohne neues Programm: ein Kindprozess dieses Tests ruft
// Hauptprogramm mit den Codierern auf (Prüfstelle für deren Fehler).
TLauf StartenMitCodierwerk(const TCodierwerk& werk, const std::vector<std::string>& argumente,
                           const std::string& eingabe, const std::filesystem::path& ordner);
// Dasselbe mit einem Codierer am Stück, der auch blockweise gilt: sein ganzes
// Ergebnis geht als ein Block in die Senke.
TLauf StartenMitCodierer(TCodierer codierer, const std::vector<std::string>& argumente,
                         const std::string& eingabe, const std::filesystem::path& ordner);

// Wie Starten, aber Standardfehler ist ein Terminal; gibt alles zurück, was
// dort ankommt. Die Standardausgabe geht ins Leere.
TLauf StartenMitTerminal(const std::vector<std::string>& argumente,
                         const std::filesystem::path& ordner);

} // namespace testhilfen
