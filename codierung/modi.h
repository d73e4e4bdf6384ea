// Die Schritte jedes Modus an einer Stelle: codieren am Stück und blockweise,
// codieren mit dem, was die Prüfung erwartet, und prüfen. SeiteCodieren und
// CodierungPruefen lesen nur diese Tabelle; ein neuer Modus ist eine Zeile
// mehr in modi.cpp.
#pragma once

#include "codierung/optionen.h"
#include "codierung/pruefung.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

struct TModus {
    // Eine Seite in einem anderen Zeichensatz geht als UTF-8 hinein; mit
    // zurueck geht, was das Ergebnis von ihr kopiert, in ihren Zeichensatz zurück.
    bool alsUtf8;
    bool zurueck;
    std::string (*codieren)(std::string_view text, const TCodierOptionen& optionen);
    void (*blockweise)(std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                       std::size_t block);
    // Codiert und hält in erwartung fest, was das Ergebnis zeigen muss (Art
    // erwartet); nullptr: die Prüfung ermittelt es immer selbst.
    TErwartung::TArt erwartet;
    std::string (*mitErwartung)(std::string_view text, TCodierOptionen optionen,
                                TErwartung& erwartung);
    std::string (*pruefen)(std::string_view text, const TCodierOptionen& optionen,
                           std::string_view ergebnis);
    std::string (*erwartungPruefen)(std::string_view text, const TCodierOptionen& optionen,
                                    std::string_view ergebnis, const TErwartung& erwartung);
};

// Ein unbekannter Wert gilt wie cdJavaScriptVer2.
const TModus& ModusVon(TCodierung codierung);
