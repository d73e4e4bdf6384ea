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

// Was ohne Zählen aus jedem Byte wird: Buchstaben und Ziffern bleiben, alles
// andere wie in EscapeTabelle. Eine Tabelle für alle Bytes, damit die Schleife
// nicht je Byte verzweigt.
constexpr intern::TZeichenTabelle AusgabeTabelle = [] {
    intern::TZeichenTabelle t = EscapeTabelle;
    for (int c = 0; c < 256; ++c)
        if (BuchstabeOderZiffer[c]) {
            t.text[c] = {static_cast<char>(c)};
            t.laenge[c] = 1;
        }
    return t;
}();

// Ein Teil mit eigenem Buchstabenzähler. Nur ASCII-Buchstaben und -Ziffern
// zählen; alle anderen Zeichen werden immer escapt. Zählen und Zeichensatz als
// Schablonenparameter: die innere Schleife prüft so nur, was sie braucht.
// Codiert [p, grenze); eine UTF-8-Folge darf bis ende reichen.
template <bool Zaehlen, bool Utf8>
const unsigned char*
TeilCodierenMit(intern::TAusgabe& aus, const unsigned char* p, const unsigned char* const grenze,
                const unsigned char* const ende, std::int64_t betrag, std::int64_t& zaehler) {
    // Blockweise: Jedes Eingabebyte ergibt höchstens 8 geschriebene Bytes (die
    // Tabelle schreibt immer 8, zählt aber nur ihre Länge).
    constexpr std::size_t block = 4096;
    while (p < grenze) {
        const auto* const blockEnde =
            p + std::min<std::size_t>(block, static_cast<std::size_t>(grenze - p));
        char* w = aus.Schreibstelle(block * 8 + 16);
        // Ohne Zähler und UTF-8 vier Bytes je Durchgang: die Schleife kostet
        // sonst so viel wie ein Byte.
        if (!Zaehlen && !Utf8)
            for (; blockEnde - p >= 4; p += 4)
                for (std::size_t i = 0; i < 4; ++i) {
                    std::memcpy(w, AusgabeTabelle.text[p[i]].data(), 8);
                    w += AusgabeTabelle.laenge[p[i]];
                }
        while (p < blockEnde) {
            const unsigned char c = *p;
            if (Utf8 && c >= 0x80) {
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
                continue;
            }
            // Ohne Sprung: der Zähler läuft bei Buchstaben und Ziffern, und wer
            // ihn voll macht, kommt aus der Escape-Tabelle.
            const intern::TZeichenTabelle* tabelle = &AusgabeTabelle;
            if (Zaehlen) {
                zaehler += BuchstabeOderZiffer[c];
                const bool voll = zaehler == betrag;
                zaehler = voll ? 0 : zaehler;
                tabelle = voll ? &EscapeTabelle : &AusgabeTabelle;
            }
            std::memcpy(w, tabelle->text[c].data(), 8);
            w += tabelle->laenge[c];
            ++p;
        }
        aus.Weiter(w);
    }
    return p;
}

class TEscapeTeile final : public TTeilCodierer {
  public:
    // 64 Bit, weil |INT32_MIN| nicht in 32 Bit passt.
    explicit TEscapeTeile(std::int32_t wieOft)
        : betrag_(wieOft < 0 ? -static_cast<std::int64_t>(wieOft) : wieOft) {}

    // Zähler im Bereich 0 bis |WieOft| - 1, wie (Zähler + 1) mod WieOft bei
    // abschneidender Division.
    void Neu(bool utf8) override {
        utf8_ = utf8;
        zaehler_ = 0;
    }
    std::size_t Schreiben(intern::TAusgabe& aus, std::string_view sicht, std::size_t p,
                          std::size_t grenze) override {
        const auto* z = reinterpret_cast<const unsigned char*>(sicht.data());
        const auto* const e = z + sicht.size();
        const unsigned char* q;
        if (betrag_ == 0)
            q = utf8_ ? TeilCodierenMit<false, true>(aus, z + p, z + grenze, e, 0, zaehler_)
                      : TeilCodierenMit<false, false>(aus, z + p, z + grenze, e, 0, zaehler_);
        else
            q = utf8_ ? TeilCodierenMit<true, true>(aus, z + p, z + grenze, e, betrag_, zaehler_)
                      : TeilCodierenMit<true, false>(aus, z + p, z + grenze, e, betrag_, zaehler_);
        return static_cast<std::size_t>(q - z);
    }

  private:
    const std::int64_t betrag_;
    std::int64_t zaehler_ = 0;
    bool utf8_ = false;
};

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
    TEscapeTeile teile(optionen.WieOft);
    return SkriptSeiteBauen(text, optionen.Zeichensatz, EscapeSkriptAnfang, EscapeSkriptEnde, 6,
                            teile);
}

std::string JavaScriptCodieren(const TSkriptSeite& seite, TCodierOptionen optionen) {
    TEscapeTeile teile(optionen.WieOft);
    return SkriptSeiteBauen(seite, EscapeSkriptAnfang, EscapeSkriptEnde, 6, teile);
}

void JavaScriptCodieren(std::string_view text, TCodierOptionen optionen, TSenke& senke,
                        std::size_t block) {
    TEscapeTeile teile(optionen.WieOft);
    SkriptSeiteSchreiben(text, optionen.Zeichensatz, EscapeSkriptAnfang, EscapeSkriptEnde, teile,
                         senke, block);
}
