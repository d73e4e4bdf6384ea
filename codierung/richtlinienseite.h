// Die Skript-Codierungen auf einer Seite mit Content Security Policy im Kopf:
// Verbietet die Richtlinie die Skripte, kommen die Hashes der Skripte dazu,
// und die Tags der Richtlinie stehen vor den Skripten statt in ihnen. Jede
// andere Seite geht unverändert an den Codierer, das Ergebnis bleibt dasselbe.
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <cstddef>
#include <string>
#include <string_view>

struct TErwartung;

using TSkriptCodierer = std::string (*)(std::string_view text, const TCodierOptionen& optionen);
using TSkriptSchreiber = void (*)(std::string_view text, const TCodierOptionen& optionen,
                                  TSenke& senke, std::size_t block);
using TSkriptErwarter = std::string (*)(std::string_view text, TCodierOptionen optionen,
                                        TErwartung& erwartung);
using TSkriptPruefer = std::string (*)(std::string_view text, const TCodierOptionen& optionen,
                                       std::string_view ergebnis);
using TSkriptErwartungPruefer = std::string (*)(std::string_view text,
                                                const TCodierOptionen& optionen,
                                                std::string_view ergebnis,
                                                const TErwartung& erwartung);

std::string MitRichtlinieCodieren(std::string_view text, const TCodierOptionen& optionen,
                                  TSkriptCodierer codieren);
// Blockweise: Die Tags stehen vor den Skripten, also müssen die Hashes vorher
// feststehen; die Seite wird dafür einmal verworfen codiert.
void MitRichtlinieSchreiben(std::string_view text, const TCodierOptionen& optionen, TSenke& senke,
                            std::size_t block, TSkriptSchreiber schreiben);
std::string MitRichtlinieErwarten(std::string_view text, TCodierOptionen optionen,
                                  TErwartung& erwartung, TSkriptErwarter erwarten);

// Prüft die Tags der Richtlinie vor den Skripten (die Hashes der Skripte, wie
// sie im Ergebnis stehen) und dann das Ergebnis ohne sie mit pruefen.
std::string MitRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                 std::string_view ergebnis, TSkriptPruefer pruefen);
std::string MitRichtliniePruefen(std::string_view text, const TCodierOptionen& optionen,
                                 std::string_view ergebnis, const TErwartung& erwartung,
                                 TSkriptErwartungPruefer pruefen);
