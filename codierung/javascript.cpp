// JavaScript-Escape-Codierung: die Seite wird von einem oder zwei Skripten
// aus Prozent-Escapes geschrieben; jeder N-te ASCII-Buchstabe oder jede N-te
// Ziffer wird ebenfalls escapt.
#include "codierung/javascript.h"

#include "codierung/einstellungen.h"
#include "codierung/intern.h"
#include "codierung/skriptseite.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view SkriptAnfang = "document.write(unescape(\"";
constexpr std::string_view SkriptEnde = "\"));//-->\r\n</script>";

using intern::HexZiffer;

constexpr bool IstBuchstabeOderZiffer(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Escape jedes Bytes für Windows-1252-Text: "%XX", für die belegten Bytes
// 0x80 bis 0x9F "%uXXXX" ihres Zeichens, denn unescape("%80") ergäbe das
// Steuerzeichen U+0080 statt "€".
constexpr intern::TZeichenTabelle EscapeTabelle = [] {
    intern::TZeichenTabelle t;
    for (int c = 0; c < 256; ++c) {
        auto& z = t.text[c];
        const char32_t cp =
            (c >= 0x80 && c <= 0x9F) ? Windows1252Codepunkt(static_cast<unsigned char>(c)) : 0;
        z[0] = '%';
        if (cp != 0) {
            z[1] = 'u';
            intern::VierHexziffern(z.data() + 2, cp);
            t.laenge[c] = 6;
        } else {
            z[1] = HexZiffer[c >> 4];
            z[2] = HexZiffer[c & 15];
            t.laenge[c] = 3;
        }
    }
    return t;
}();

char* CodeEinheit(char* w, char32_t e) {
    *w++ = '%';
    *w++ = 'u';
    return intern::VierHexziffern(w, e);
}

constexpr std::array<bool, 256> BuchstabeOderZiffer = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = IstBuchstabeOderZiffer(static_cast<unsigned char>(c));
    return t;
}();

// Ein Teil mit eigenem Buchstabenzähler. Nur ASCII-Buchstaben und -Ziffern
// zählen; alle anderen Zeichen werden immer escapt. Zählen und Zeichensatz als
// Schablonenparameter: die innere Schleife prüft so nur, was sie braucht.
template <bool Zaehlen, bool Utf8>
void TeilCodierenMit(intern::TAusgabe& aus, std::string_view teil, std::int64_t betrag) {
    const auto* p = reinterpret_cast<const unsigned char*>(teil.data());
    const auto* const ende = p + teil.size();
    // Zähler im Bereich 0 bis |WieOft| - 1, wie (Zähler + 1) mod WieOft bei
    // abschneidender Division.
    std::int64_t zaehler = 0;
    // Blockweise: Jedes Eingabebyte ergibt höchstens 8 geschriebene Bytes (die
    // Tabelle schreibt immer 8, zählt aber nur ihre Länge).
    constexpr std::size_t block = 4096;
    while (p < ende) {
        const auto* const blockEnde =
            p + std::min<std::size_t>(block, static_cast<std::size_t>(ende - p));
        char* w = aus.Schreibstelle(block * 8 + 16);
        while (p < blockEnde) {
            const unsigned char c = *p;
            if (BuchstabeOderZiffer[c]) {
                if (Zaehlen && ++zaehler == betrag) {
                    zaehler = 0;
                    std::memcpy(w, EscapeTabelle.text[c].data(), 8);
                    w += 3;
                } else {
                    *w++ = static_cast<char>(c);
                }
                ++p;
                continue;
            }
            if (!Utf8 || c < 0x80) {
                // Für ASCII steht in der Tabelle "%XX"; für Windows-1252 auch
                // "%uXXXX" der Bytes 0x80 bis 0x9F.
                std::memcpy(w, EscapeTabelle.text[c].data(), 8);
                w += EscapeTabelle.laenge[c];
                ++p;
                continue;
            }
            char32_t cp;
            // Eine Folge darf über das Blockende hinausgehen, nicht über das Teilende.
            if (const int n = Utf8Folge(p, ende, cp); n > 0) {
                intern::Utf16Einheiten(cp, [&w](char32_t e) { w = CodeEinheit(w, e); });
                p += n;
                continue;
            }
            // Ein Byte, das zu keiner gültigen UTF-8-Folge gehört, bleibt ein
            // Zeichen mit seinem Bytewert.
            *w++ = '%';
            *w++ = HexZiffer[c >> 4];
            *w++ = HexZiffer[c & 15];
            ++p;
        }
        aus.Weiter(w);
    }
}

void TeilCodieren(intern::TAusgabe& aus, std::string_view teil, std::int32_t wieOft, bool utf8) {
    // 64 Bit, weil |INT32_MIN| nicht in 32 Bit passt.
    const std::int64_t betrag = wieOft < 0 ? -static_cast<std::int64_t>(wieOft) : wieOft;
    if (betrag == 0)
        utf8 ? TeilCodierenMit<false, true>(aus, teil, 0)
             : TeilCodierenMit<false, false>(aus, teil, 0);
    else
        utf8 ? TeilCodierenMit<true, true>(aus, teil, betrag)
             : TeilCodierenMit<true, false>(aus, teil, betrag);
}

} // namespace

std::string ZeichenAlsHex(unsigned char c) {
    return std::string{'%', HexZiffer[c >> 4], HexZiffer[c & 15]};
}

std::pair<std::string_view, std::string_view> AmBodyTeilen(std::string_view text) {
    const std::size_t p = intern::FindeKlein(text, 0, "<body");
    if (p == std::string_view::npos) return {text.substr(0, 0), text};
    return {text.substr(0, p), text.substr(p)};
}

// "für" als "f&uuml;r": So bleibt das Ergebnis einer ASCII-Seite reines ASCII,
// und der Browser muss bei einer Seite ohne Zeichensatz-Angabe nicht raten.
const std::string& NoscriptHinweis() {
    static const std::string hinweis =
        std::string("<noscript>Auf dieser Seite wurde der Quelltext mit <a href=\"")
            .append(HomepageURL)
            .append(
                "\">Seitenmantel</a> versteckt.<br> Bitte aktivieren Sie JavaScript, um sich "
                "die Seite anzusehen.<br> Vielen Dank f&uuml;r Ihr Verst&auml;ndnis!</noscript>");
    return hinweis;
}

std::string JavaScriptCodieren(std::string_view text, TCodierOptionen optionen) {
    return SkriptSeiteBauen(text, optionen.Zeichensatz, SkriptAnfang, SkriptEnde, 6,
                            [&](intern::TAusgabe& aus, std::string_view teil, bool utf8) {
                                TeilCodieren(aus, teil, optionen.WieOft, utf8);
                            });
}
