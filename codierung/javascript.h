// JavaScript-Escape-Codierung (Version 1).
#pragma once

#include "codierung/optionen.h"
#include "codierung/senke.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct TSkriptSeite;

// Was jedes Skript hinter der Öffnung schreibt, und sein Ende.
inline constexpr std::string_view EscapeSkriptAnfang = "document.write(unescape(\"";
inline constexpr std::string_view EscapeSkriptEnde = "\"));//-->\r\n</script>";

// "%" und zwei Hex-Ziffern, groß.
std::string ZeichenAlsHex(unsigned char c);

// Kopf- und Rumpfteil, geteilt am ersten "<body" (ASCII-Groß/klein egal).
std::pair<std::string_view, std::string_view> AmBodyTeilen(std::string_view text);

// Hinweis für Browser ohne JavaScript, der mit einem Link auf die Adresse
// link Seitenmantel nennt; ohne Adresse ohne Link. Reines ASCII, wenn link es ist.
std::string NoscriptHinweis(std::string_view link);
// Der Hinweis mit der Homepage des Programms (HomepageURL).
const std::string& NoscriptHinweis();
// Der Hinweis einer Umwandlung: mit optionen.HinweisLink, sonst mit der Homepage.
std::string NoscriptHinweis(const TCodierOptionen& optionen);
// Das Ziel des Links im letzten Hinweis des Ergebnisses; nichts, wenn dort
// keiner mit Link steht. So lässt sich ein Ergebnis prüfen, dessen Optionen
// niemand mehr kennt.
std::optional<std::string> HinweisLinkAblesen(std::string_view ergebnis);

std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen);
// Dasselbe Ergebnis blockweise nach senke.
void JavaScriptCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                        std::size_t block = StandardBlock);
// Dasselbe; seite bekommt nebenbei die vorbereitete Seite für die Prüfung.
std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen,
                               TSkriptSeite& seite);
