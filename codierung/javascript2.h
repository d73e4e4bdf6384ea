// JavaScript-Array-Codierung (Version 2).
#pragma once

#include "codierung/javascript.h"
#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <string>
#include <string_view>

struct TSkriptSeite;

// Was jedes Skript hinter der Öffnung schreibt: die Tabelle y und den Aufruf; sein Ende.
inline constexpr std::string_view ArraySkriptAnfang = "y = new Array(255); \r\n"
                                                      "var z = 0; \r\n"
                                                      "while (z < 255){\r\n"
                                                      "y[z] = String.fromCharCode(z); \r\n"
                                                      "z++;\r\n"
                                                      "} \r\n"
                                                      "document.write(";
inline constexpr std::string_view ArraySkriptEnde = ");//-->\r\n</script>";

// Liest keine Einstellung außer dem Zeichensatz; hinweis steht am Ende, nonce
// (wenn nicht leer) als nonce="..." an jedem Skript.
std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz = zsAutomatisch,
                                   std::string_view hinweis = NoscriptHinweis(),
                                   std::string_view nonce = {});
// Dasselbe Ergebnis blockweise nach senke.
void JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz, TSenke& senke,
                            std::size_t block = StandardBlock,
                            std::string_view hinweis = NoscriptHinweis(),
                            std::string_view nonce = {});
// Dasselbe; seite bekommt nebenbei die vorbereitete Seite für die Prüfung.
std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz,
                                   std::string_view hinweis, TSkriptSeite& seite,
                                   std::string_view nonce = {});
