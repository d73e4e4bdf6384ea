// JavaScript-Array-Codierung: jedes Skript füllt eine Tabelle y mit den
// Zeichen der Codes 0 bis 254 und schreibt seinen Teil als Liste von
// Tabellenelementen.
#include "codierung/javascript2.h"

#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/skriptseite.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <array>

namespace {

constexpr std::string_view SkriptBeginn = "y = new Array(255); \r\n"
                                          "var z = 0; \r\n"
                                          "while (z < 255){\r\n"
                                          "y[z] = String.fromCharCode(z); \r\n"
                                          "z++;\r\n"
                                          "} \r\n"
                                          "document.write(";
constexpr std::string_view SkriptSchluss = ");//-->\r\n</script>";

constexpr std::size_t ElementeJeAufruf = 16384;
constexpr std::string_view AufrufWechsel = ");document.write(";

// Element je Byte: "y[N]".
constexpr intern::TZeichenTabelle ElementTabelle = intern::DezimalTabelle("y[", "]");

// Ein Zeichen, das die Tabelle nicht liefert, als JavaScript-Zeichenkette.
void ZeichenLiteral(intern::TAusgabe& aus, char32_t cp) {
    aus.Platz(14);
    aus.Byte('"');
    intern::Utf16Einheiten(cp, [&aus](char32_t e) {
        char t[6] = {'\\', 'u'};
        intern::VierHexziffern(t + 2, e);
        aus.Roh(t, 6);
    });
    aus.Byte('"');
}

// Elementliste eines Teils; die Zahl der Elemente läuft über die Stücke weiter.
class TElementTeile final : public TTeilCodierer {
  public:
    void Neu(bool utf8) override {
        utf8_ = utf8;
        elemente_ = 0;
    }
    std::size_t Schreiben(intern::TAusgabe& aus, std::string_view sicht, std::size_t anfang,
                          std::size_t grenze) override;

  private:
    std::size_t elemente_ = 0;
    bool utf8_ = false;
};

std::size_t TElementTeile::Schreiben(intern::TAusgabe& aus, std::string_view sicht,
                                     std::size_t anfang, std::size_t grenze) {
    const auto* const z = reinterpret_cast<const unsigned char*>(sicht.data());
    const auto* p = z + anfang;
    const auto* const bis = z + grenze;
    const auto* const ende = z + sicht.size();
    while (p < bis) {
        // Trennzeichen oder Aufrufwechsel und ein Element aus der Tabelle (Acht
        // schreibt 8 Bytes); ein Literal sichert seinen Platz selbst.
        aus.Platz(AufrufWechsel.size() + 8);
        if (elemente_ > 0) {
            // Ein Aufruf nimmt nur begrenzt viele Argumente (in Chromium 65525); lange
            // Listen gehen daher auf mehrere Aufrufe.
            if (elemente_ % ElementeJeAufruf == 0)
                aus.Roh(AufrufWechsel.data(), AufrufWechsel.size());
            else
                aus.Byte(',');
        }
        ++elemente_;
        const unsigned char c = *p;
        char32_t cp = c;
        int laenge = 1;
        if (utf8_ && c >= 0xC2) {
            char32_t folge;
            if (const int n = Utf8Folge(p, ende, folge); n > 0) {
                cp = folge;
                laenge = n;
            }
        } else if (!utf8_ && c >= 0x80 && c <= 0x9F && Windows1252Codepunkt(c) != 0) {
            // String.fromCharCode(0x80) wäre ein Steuerzeichen, nicht "€".
            cp = Windows1252Codepunkt(c);
        }
        p += laenge;
        // Element 255 füllt die Tabelle nicht; "ÿ" käme als "undefined" heraus.
        if (cp <= 254) {
            aus.Acht(ElementTabelle.text[cp].data(), ElementTabelle.laenge[cp]);
        } else {
            ZeichenLiteral(aus, cp);
        }
    }
    return static_cast<std::size_t>(p - z);
}

} // namespace

std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz) {
    TElementTeile teile;
    return SkriptSeiteBauen(text, zeichensatz, SkriptBeginn, SkriptSchluss, 9, teile);
}

void JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz, TSenke& senke,
                            std::size_t block) {
    TElementTeile teile;
    SkriptSeiteSchreiben(text, zeichensatz, SkriptBeginn, SkriptSchluss, teile, senke, block);
}
