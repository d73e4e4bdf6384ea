// Quelltext bereinigen: HTML-Kommentare, Block- und Zeilenkommentare von
// Skripten, Blockkommentare von Stilen und noscript-Abschnitte entfernen.
//
// Ein Durchgang über Zeilen und Positionen mit sieben Bereichsflags. Ein Byte
// wird weggelassen, wenn nach den Tests seiner Position ein Kommentar- oder
// noscript-Flag gesetzt ist. Jeder Zeilenumbruch des Ergebnisses ist CR LF,
// leere Zeilen verschwinden.
#include "codierung/bereinigen.h"

#include "codierung/intern.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

struct TBereich {
    bool an = false;
    int countdown = 0;
    void Zaehlen() {
        if (countdown > 0 && --countdown == 0) an = false;
    }
};

// Nächstes "</script>" (beliebige Groß/kleinschreibung) ab einer Position.
// Merkt sich den letzten Fund, damit viele "//" auf einer langen Zeile sie
// nicht jedes Mal neu durchsuchen.
class TSkriptEndeSuche {
  public:
    explicit TSkriptEndeSuche(std::string_view zeile) : zeile_(zeile) {}
    std::size_t Ab(std::size_t p) {
        if (gesucht_ && p >= gesuchtAb_ && (fund_ == std::string_view::npos || fund_ >= p))
            return fund_;
        gesucht_ = true;
        gesuchtAb_ = p;
        fund_ = intern::FindeKlein(zeile_, p, "</script>");
        return fund_;
    }

  private:
    std::string_view zeile_;
    bool gesucht_ = false;
    std::size_t gesuchtAb_ = 0;
    std::size_t fund_ = std::string_view::npos;
};

// Welche Bytes einen Test auslösen können. Index: Bit 0 in Skript oder Stil,
// Bit 1 HTML-Kommentar offen außerhalb von Skript und Stil.
struct TTestbytes {
    std::array<std::array<bool, 256>, 4> tabelle{};
    constexpr TTestbytes() {
        for (int m = 0; m < 4; ++m) {
            auto& t = tabelle[m];
            t['<'] = true;
            if (m & 1) t['/'] = t['*'] = true;
            if (m & 2) t['-'] = true;
        }
    }
};
constexpr TTestbytes Testbytes;

} // namespace

std::string QuelltextBereinigen(std::string_view text) {
    // Jede Zeile gibt höchstens ihre Bytes und ein CR LF.
    intern::TAusgabe aus(text.size() * 2 + 2);

    TBereich skript, stil, noscript, kommentar, stilKommentar, skriptKommentar;
    bool zeilenKommentar = false;
    auto weglassen = [&]() {
        return kommentar.an || zeilenKommentar || skriptKommentar.an || noscript.an ||
               stilKommentar.an;
    };

    intern::ZeilenDurchgehen(text, [&](std::string_view zeile) {
        aus.Platz(2);
        if (!aus.Leer() && aus.Letztes() != '\n') {
            aus.Byte('\r');
            aus.Byte('\n');
        }
        zeilenKommentar = false;
        TSkriptEndeSuche skriptEnde(zeile);

        const std::size_t n = zeile.size();
        aus.Platz(n);
        for (std::size_t p = 0; p < n; ++p) {
            // Bis ein Countdown abläuft, ändern nur "<" und, je nach Bereich, "/", "*"
            // und "-" etwas: Die Bytes davor werden am Stück kopiert oder weggelassen,
            // und die laufenden Countdowns zählen um ihre Zahl weiter.
            {
                std::size_t frei = n - p;
                for (const TBereich* b :
                     {&kommentar, &stilKommentar, &skriptKommentar, &skript, &stil, &noscript})
                    if (b->countdown > 0)
                        frei = std::min(frei, static_cast<std::size_t>(b->countdown - 1));
                const bool skriptOderStil = skript.an || stil.an;
                const bool kommentarSchluss = kommentar.an && !skriptOderStil;
                std::size_t q = p;
                const std::size_t grenze = p + frei;
                if (!skriptOderStil && !kommentarSchluss) {
                    // Außerhalb von Skripten und Stilen zählt nur "<".
                    const void* t = std::memchr(zeile.data() + p, '<', grenze - p);
                    q = t ? static_cast<std::size_t>(static_cast<const char*>(t) - zeile.data())
                          : grenze;
                } else {
                    const auto& testbyte =
                        Testbytes.tabelle[(skriptOderStil ? 1 : 0) | (kommentarSchluss ? 2 : 0)];
                    while (q < grenze && !testbyte[static_cast<unsigned char>(zeile[q])])
                        ++q;
                }
                if (q > p) {
                    if (!weglassen()) aus.Roh(zeile.data() + p, q - p);
                    for (TBereich* b :
                         {&kommentar, &stilKommentar, &skriptKommentar, &skript, &stil, &noscript})
                        if (b->countdown > 0) b->countdown -= static_cast<int>(q - p);
                    p = q;
                    if (p == n) break;
                }
            }
            kommentar.Zaehlen();
            stilKommentar.Zaehlen();
            skriptKommentar.Zaehlen();
            skript.Zaehlen();
            stil.Zaehlen();
            noscript.Zaehlen();

            const char c = zeile[p];
            bool neuerZeilenKommentar = false;
            if (c == '<') {
                if (TeilIst(zeile, p, "<style", true)) stil.an = true;
                if (stil.an && TeilIst(zeile, p, "</style>", true)) stil.countdown = 8;
                if (TeilIst(zeile, p, "<script", true)) skript.an = true;
                if (skript.an && TeilIst(zeile, p, "</script>", true)) skript.countdown = 9;
                if (TeilIst(zeile, p, "<noscript>", true)) noscript.an = true;
                if (noscript.an && TeilIst(zeile, p, "</noscript>", true)) noscript.countdown = 11;
                if (TeilIst(zeile, p, "<!--", false)) {
                    if (!skript.an && !stil.an) kommentar.an = true;
                    // Im Skript zählen nur die vier Bytes selbst als Kommentar.
                    if (skript.an) {
                        kommentar.an = true;
                        kommentar.countdown = 4;
                    }
                }
            } else if (c == '/') {
                if (skript.an && TeilIst(zeile, p, "//", false)) {
                    zeilenKommentar = true;
                    neuerZeilenKommentar = true;
                }
                if (TeilIst(zeile, p, "/*", false)) {
                    if (stil.an) stilKommentar.an = true;
                    if (skript.an) skriptKommentar.an = true;
                }
            } else if (c == '-') {
                if (!skript.an && !stil.an && kommentar.an && TeilIst(zeile, p, "-->", false))
                    kommentar.countdown = 3;
            } else if (c == '*' && TeilIst(zeile, p, "*/", false)) {
                if (stil.an && stilKommentar.an) stilKommentar.countdown = 2;
                if (skript.an && skriptKommentar.an) skriptKommentar.countdown = 2;
            }
            // Ein Zeilenkommentar, hinter dem auf der Zeile noch "</script>" steht,
            // endet direkt vor diesem End-Tag. Steht keins dahinter, gilt das für den
            // Rest der Zeile ebenso; daher genügt der Test, wo "//" beginnt.
            if (neuerZeilenKommentar) {
                const std::size_t q = skriptEnde.Ab(p);
                if (q != std::string_view::npos) {
                    zeilenKommentar = false;
                    skriptKommentar.an = true;
                    skriptKommentar.countdown = static_cast<int>(q - p);
                }
            }

            if (!weglassen()) aus.Byte(c);
        }

        if (zeilenKommentar && !aus.Leer() && aus.Letztes() != '\n') {
            aus.Platz(2);
            aus.Byte('\r');
            aus.Byte('\n');
        }
    });
    return std::move(aus).Fertig();
}
