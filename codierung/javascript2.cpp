// JavaScript-Array-Codierung: jedes Skript füllt eine Tabelle y mit den
// Zeichen der Codes 0 bis 254 und schreibt seinen Teil als Liste von
// Tabellenelementen.
#include "codierung/javascript2.h"

#include "codierung/intern.h"
#include "codierung/javascript.h"
#include "codierung/skriptseite.h"
#include "codierung/skripttag.h"
#include "codierung/tabellen.h"
#include "codierung/zeichensatz.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr std::size_t ElementeJeAufruf = 16384;
constexpr std::string_view AufrufWechsel = ");document.write(";

// Element je Byte: "y[N]".
constexpr intern::TZeichenTabelle ElementTabelle = intern::DezimalTabelle("y[", "]");

// Ein Zeichen, das die Tabelle y nicht liefert, als JavaScript-Zeichenkette;
// höchstens 14 Bytes.
constexpr char* ZeichenLiteral(char* w, char32_t cp) {
    *w++ = '"';
    intern::Utf16Einheiten(cp, [&w](char32_t e) {
        *w++ = '\\';
        *w++ = 'u';
        w = intern::VierHexziffern(w, e);
    });
    *w++ = '"';
    return w;
}

// Für jedes Byte "," und sein Element: "y[N]" für den Codepunkt N des Bytes,
// wenn die Tabelle y ihn hat, sonst eine Zeichenkette; auf 16 Bytes
// aufgefüllt, damit ein Zugriff sie schreibt.
struct TElementTabelle {
    std::array<std::array<char, 16>, 256> text{};
    std::array<unsigned char, 256> laenge{};
};

constexpr TElementTabelle ElementTabelleMit(bool windows1252) {
    TElementTabelle t;
    for (int c = 0; c < 256; ++c) {
        auto& z = t.text[c];
        z[0] = ',';
        const auto b = static_cast<unsigned char>(c);
        // String.fromCharCode(0x80) wäre ein Steuerzeichen, nicht "€".
        const char32_t cp =
            windows1252 && Windows1252Codepunkt(b) != 0 ? Windows1252Codepunkt(b) : b;
        // Element 255 füllt die Tabelle nicht; "ÿ" käme als "undefined" heraus.
        if (cp <= 254) {
            for (std::size_t i = 0; i < ElementTabelle.laenge[cp]; ++i)
                z[1 + i] = ElementTabelle.text[cp][i];
            t.laenge[c] = static_cast<unsigned char>(1 + ElementTabelle.laenge[cp]);
        } else {
            t.laenge[c] = static_cast<unsigned char>(ZeichenLiteral(z.data() + 1, cp) - z.data());
        }
    }
    return t;
}

constexpr TElementTabelle Windows1252Elemente = ElementTabelleMit(true);
// In UTF-8 steht ein Byte außerhalb einer gültigen Folge mit seinem Wert.
constexpr TElementTabelle Utf8Elemente = ElementTabelleMit(false);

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

// Schreibt Elemente aus [p, bis) samt "," davor, höchstens anzahl viele, und
// zählt anzahl herunter; eine UTF-8-Folge darf bis ende reichen. Zurück kommt,
// wo das nächste Element beginnt. Ohne UTF-8 ist jedes Byte ein Element: die
// Schleife prüft dann je Byte nichts als ihr Ende.
template <bool Utf8>
const unsigned char* ElementeSchreiben(char*& w, const unsigned char* p, const unsigned char* bis,
                                       const unsigned char* ende, std::size_t& anzahl,
                                       const TElementTabelle& tabelle) {
    char* v = w;
    // Ein Element mit "," hat höchstens 15 Bytes ("," und ein Surrogatpaar).
    const auto element = [&v, &tabelle](unsigned char c) {
        std::memcpy(v, tabelle.text[c].data(), 16);
        v += tabelle.laenge[c];
    };
    if (!Utf8) {
        bis = p + std::min(anzahl, static_cast<std::size_t>(bis - p));
        anzahl -= static_cast<std::size_t>(bis - p);
        // Vier Bytes je Durchgang: die Schleife kostet sonst so viel wie ein Byte.
        for (; bis - p >= 4; p += 4)
            for (std::size_t i = 0; i < 4; ++i)
                element(p[i]);
    }
    // Mit UTF-8 nimmt ein Element ein bis vier Bytes: bis g reicht anzahl
    // gewiss, und die innere Schleife zählt nicht mit.
    while (p < bis && (!Utf8 || anzahl > 0)) {
        const auto* const g = Utf8 ? p + std::min(anzahl, static_cast<std::size_t>(bis - p)) : bis;
        const auto* const anfang = p;
        std::size_t folgebytes = 0;
        while (p < g) {
            const unsigned char c = *p;
            char32_t cp;
            int n;
            if (Utf8 && c >= 0xC2 && (n = Utf8Folge(p, ende, cp)) > 0) {
                *v = ',';
                if (cp <= 254) {
                    // Acht Bytes auf einmal, von denen laenge zählen.
                    std::memcpy(v + 1, ElementTabelle.text[cp].data(), 8);
                    v += 1 + ElementTabelle.laenge[cp];
                } else {
                    v = ZeichenLiteral(v + 1, cp);
                }
                p += n;
                folgebytes += static_cast<std::size_t>(n - 1);
            } else if (Utf8 && c >= 0x80) {
                // Was kein Zeichen ergibt, zeigt der Browser als U+FFFD.
                n = Utf8Ersatzlaenge(p, ende);
                *v = ',';
                v = ZeichenLiteral(v + 1, 0xFFFD);
                p += n;
                folgebytes += static_cast<std::size_t>(n - 1);
            } else {
                element(c);
                ++p;
            }
        }
        if (Utf8) anzahl -= static_cast<std::size_t>(p - anfang) - folgebytes;
    }
    w = v;
    return p;
}

// Ein Aufruf nimmt nur begrenzt viele Argumente (in Chromium 65525); lange
// Listen gehen daher auf mehrere Aufrufe. Das erste Element eines Aufrufs
// steht ohne ",".
std::size_t TElementTeile::Schreiben(intern::TAusgabe& aus, std::string_view sicht,
                                     std::size_t anfang, std::size_t grenze) {
    static_assert((ElementeJeAufruf & (ElementeJeAufruf - 1)) == 0);
    const auto* const z = reinterpret_cast<const unsigned char*>(sicht.data());
    const auto* p = z + anfang;
    const auto* const bis = z + grenze;
    const auto* const ende = z + sicht.size();
    const TElementTabelle& tabelle = utf8_ ? Utf8Elemente : Windows1252Elemente;
    const auto schreiben = [&](char*& w, const unsigned char* blockEnde, std::size_t& anzahl) {
        p = utf8_ ? ElementeSchreiben<true>(w, p, blockEnde, ende, anzahl, tabelle)
                  : ElementeSchreiben<false>(w, p, blockEnde, ende, anzahl, tabelle);
    };
    constexpr std::size_t block = 2048;
    while (p < bis) {
        const auto* const blockEnde =
            p + std::min<std::size_t>(block, static_cast<std::size_t>(bis - p));
        // Je Element höchstens der Aufrufwechsel und 16 geschriebene Bytes.
        char* w = aus.Schreibstelle(block * (AufrufWechsel.size() + 16));
        while (p < blockEnde) {
            const std::size_t imAufruf = elemente_ & (ElementeJeAufruf - 1);
            std::size_t anzahl = imAufruf == 0 ? 1 : ElementeJeAufruf - imAufruf;
            const std::size_t vorher = anzahl;
            if (imAufruf == 0 && elemente_ > 0) {
                std::memcpy(w, AufrufWechsel.data(), AufrufWechsel.size());
                w += AufrufWechsel.size();
            }
            char* const element = w;
            schreiben(w, blockEnde, anzahl);
            if (imAufruf == 0) {
                std::memmove(element, element + 1, static_cast<std::size_t>(w - element - 1));
                --w;
            }
            elemente_ += vorher - anzahl;
        }
        aus.Weiter(w);
    }
    return static_cast<std::size_t>(p - z);
}

} // namespace

std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz,
                                   std::string_view hinweis, std::string_view nonce) {
    TElementTeile teile;
    const std::string oeffnung = SkriptOeffnungMit(nonce);
    return SkriptSeiteBauen(text, zeichensatz,
                            {ArraySkriptAnfang, ArraySkriptEnde, hinweis, 9, oeffnung}, teile);
}

std::string JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz,
                                   std::string_view hinweis, TSkriptSeite& seite,
                                   std::string_view nonce) {
    TElementTeile teile;
    const std::string oeffnung = SkriptOeffnungMit(nonce);
    return SkriptSeiteBauen(text, zeichensatz,
                            {ArraySkriptAnfang, ArraySkriptEnde, hinweis, 9, oeffnung}, teile,
                            &seite);
}

void JavaScriptCodierenVer2(std::string_view text, TZeichensatz zeichensatz, TSenke& senke,
                            std::size_t block, std::string_view hinweis, std::string_view nonce) {
    TElementTeile teile;
    const std::string oeffnung = SkriptOeffnungMit(nonce);
    SkriptSeiteSchreiben(text, zeichensatz,
                         {ArraySkriptAnfang, ArraySkriptEnde, hinweis, 9, oeffnung}, teile, senke,
                         block);
}
