// JavaScript-Array-Codierung (Version 2).
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

struct TSkriptSeite;

// Liest keine Einstellung außer dem Zeichensatz.
std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz = zsAutomatisch);
// Dasselbe Ergebnis blockweise nach senke.
void JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz, TSenke& senke,
                            std::size_t block = StandardBlock);
// Dasselbe aus einer schon vorbereiteten Seite (SkriptSeiteVorbereiten).
std::string JavaScriptCodierenVer2(const TSkriptSeite& seite);
