// HTML-Entity-Codierung: Fließtext als "&#N;", Markup, Skripte, Stile,
// Kommentare und vorhandene Referenzen unverändert.
//
// Die Zustände und ihre Tests laufen Zeile für Zeile, Position für Position.
// Ein Bereich endet per Countdown, den sein schließendes Token startet, damit
// das Token selbst noch zum Bereich gehört. Die Tests stehen in ihrer festen
// Reihenfolge; nur die vier Elementnamen werden ohne Rücksicht auf
// ASCII-Groß/klein verglichen.
//
// Jeder Test beginnt mit einem von acht Bytes, und je nach Zustand können nur
// einige davon etwas ändern. Läuft kein Countdown, ändert ein anderes Byte
// keinen Zustand; solche Läufe werden am Stück ausgegeben.
#include "codierung/html.h"

#include "codierung/intern.h"
#include "codierung/zeichensatz.h"

#include <array>

namespace {

// "&#N;" für jedes Byte, auf 8 Bytes aufgefüllt; das Leerzeichen bleibt.
struct TEntityTabelle {
    std::array<std::array<char, 8>, 256> text{};
    std::array<unsigned char, 256> laenge{};
    constexpr TEntityTabelle() {
        for (int c = 0; c < 256; ++c) {
            auto& t = text[c];
            if (c == ' ') {
                t[0] = ' ';
                laenge[c] = 1;
                continue;
            }
            int n = 0;
            t[n++] = '&';
            t[n++] = '#';
            if (c >= 100) t[n++] = static_cast<char>('0' + c / 100);
            if (c >= 10) t[n++] = static_cast<char>('0' + c / 10 % 10);
            t[n++] = static_cast<char>('0' + c % 10);
            t[n++] = ';';
            laenge[c] = static_cast<unsigned char>(n);
        }
    }
};
constexpr TEntityTabelle EntityTabelle;

// Welche Bytes in welchem Zustand einen Test auslösen können. Index: Bit 0
// Referenz offen, Bit 1 in Skript oder Stil, Bit 2 HTML-Kommentar offen
// (außerhalb von Skript und Stil), Bit 3 Tag offen (außerhalb von Skript und
// Kommentar).
struct TTestbytes {
    std::array<std::array<bool, 256>, 16> tabelle{};
    constexpr TTestbytes() {
        for (int m = 0; m < 16; ++m) {
            auto& t = tabelle[m];
            t['&'] = t['<'] = true;
            if (m & 1) t[';'] = t[' '] = true;
            if (m & 2) t['/'] = t['*'] = true;
            if (m & 4) t['-'] = true;
            if (m & 8) t['>'] = true;
        }
    }
};
constexpr TTestbytes Testbytes;

// Ein Countdown beendet seinen Zustand, wenn er beim Weiterzählen 0 erreicht.
struct TBereich {
    bool an = false;
    int countdown = 0;
    void Zaehlen() {
        if (countdown > 0 && --countdown == 0) an = false;
    }
};

void DezimalReferenz(intern::TAusgabe& aus, char32_t cp) {
    char ziffern[8];
    int n = 0;
    do {
        ziffern[n++] = static_cast<char>('0' + cp % 10);
        cp /= 10;
    } while (cp > 0);
    aus.Platz(static_cast<std::size_t>(n) + 3);
    aus.Byte('&');
    aus.Byte('#');
    while (n > 0)
        aus.Byte(ziffern[--n]);
    aus.Byte(';');
}

enum class TAusgabeArt { Weglassen, Kopieren, Referenz };

// Schreibt das Zeichen ab p als Referenz und gibt seine Länge in Bytes zurück:
// ein UTF-8-Zeichen wird eine Referenz seines Codepunkts, sonst jedes Byte.
[[gnu::always_inline]] inline std::size_t
EineReferenz(intern::TAusgabe& aus, const unsigned char* p, const unsigned char* ende, bool utf8) {
    if (utf8 && *p >= 0xC2) {
        char32_t cp;
        if (const int laenge = Utf8Folge(p, ende, cp); laenge > 0) {
            DezimalReferenz(aus, cp);
            return static_cast<std::size_t>(laenge);
        }
    }
    aus.Platz(8);
    aus.Acht(EntityTabelle.text[*p].data(), EntityTabelle.laenge[*p]);
    return 1;
}

// Die Bytes [p, ende) als Referenzen.
void Referenzen(intern::TAusgabe& aus, const unsigned char* p, const unsigned char* ende,
                bool utf8) {
    while (p < ende)
        p += EineReferenz(aus, p, ende, utf8);
}

} // namespace

std::string ZeichenAlsEntity(unsigned char c) {
    return std::string(EntityTabelle.text[c].data(), EntityTabelle.laenge[c]);
}

std::string HTMLCodieren(std::string_view text, TCodierOptionen optionen) {
    const bool umbruchBleibt = optionen.ZeilenumbruchBleibt;
    const bool loeschen = optionen.KommentareLoeschen;
    const bool utf8 = ZeichensatzErmitteln(text, optionen.Zeichensatz) == zsUTF8;

    intern::TAusgabe aus(text.size() * 6 + 16);
    // Die BOM bleibt ganz vorn und wird nicht codiert.
    if (utf8 && text.substr(0, Utf8BOM.size()) == Utf8BOM) {
        aus.Vorspann(Utf8BOM);
        text.remove_prefix(Utf8BOM.size());
    }

    TBereich entity, tag, skript, stil, kommentar, skriptKommentar, stilKommentar;
    bool zeilenKommentar = false;
    bool ersteZeile = true;

    auto ausgabeArt = [&]() {
        if (loeschen) {
            if (kommentar.an || zeilenKommentar || skriptKommentar.an || stilKommentar.an)
                return TAusgabeArt::Weglassen;
            if (entity.an || tag.an || skript.an || stil.an) return TAusgabeArt::Kopieren;
            return TAusgabeArt::Referenz;
        }
        if (entity.an || tag.an || skript.an || kommentar.an || stil.an)
            return TAusgabeArt::Kopieren;
        return TAusgabeArt::Referenz;
    };
    auto countdownLaeuft = [&]() {
        return (kommentar.countdown | skriptKommentar.countdown | stilKommentar.countdown |
                skript.countdown | stil.countdown | entity.countdown | tag.countdown) != 0;
    };

    intern::ZeilenDurchgehen(text, [&](std::string_view zeile) {
        // Verbinden mit der vorigen Zeile.
        aus.Platz(2);
        if ((umbruchBleibt || skript.an || stil.an) && !aus.Leer() && aus.Letztes() != '\n') {
            aus.Byte('\r');
            aus.Byte('\n');
        } else if (!ersteZeile && (aus.Leer() || aus.Letztes() != '\n')) {
            aus.Byte(' ');
        }
        ersteZeile = false;
        entity.an = false;
        entity.countdown = 0;
        zeilenKommentar = false;

        // Letzter Beginn von "-->" in der Zeile, erst bei Bedarf gesucht: ein "//",
        // hinter dem noch "-->" folgt, ist kein Zeilenkommentar.
        std::size_t letzterKommentarSchluss = std::string_view::npos;
        bool schlussGesucht = false;

        const auto* z = reinterpret_cast<const unsigned char*>(zeile.data());
        const std::size_t n = zeile.size();
        std::size_t p = 0;
        while (p < n) {
            if (!countdownLaeuft()) {
                const bool skriptOderStil = skript.an || stil.an;
                const auto& testbyte =
                    Testbytes.tabelle[(entity.an ? 1 : 0) | (skriptOderStil ? 2 : 0) |
                                      (kommentar.an && !skriptOderStil ? 4 : 0) |
                                      (tag.an && !skript.an && !kommentar.an ? 8 : 0)];
                std::size_t q = p;
                while (q < n && !testbyte[z[q]])
                    ++q;
                switch (ausgabeArt()) {
                case TAusgabeArt::Weglassen: break;
                case TAusgabeArt::Kopieren: aus.Text(zeile.substr(p, q - p)); break;
                case TAusgabeArt::Referenz: Referenzen(aus, z + p, z + q, utf8); break;
                }
                p = q;
                if (p == n) break;
            }

            kommentar.Zaehlen();
            skriptKommentar.Zaehlen();
            stilKommentar.Zaehlen();
            skript.Zaehlen();
            stil.Zaehlen();
            entity.Zaehlen();
            tag.Zaehlen();

            const char c = zeile[p];
            switch (c) {
            case '&': entity.an = true; break;
            case ';':
            case ' ':
                if (entity.an) entity.countdown = 1;
                break;
            case '<':
                if (TeilIst(zeile, p, "<style", true)) stil.an = true;
                if (stil.an && TeilIst(zeile, p, "</style>", true)) stil.countdown = 8;
                if (TeilIst(zeile, p, "<script", true)) skript.an = true;
                if (skript.an && TeilIst(zeile, p, "</script>", true)) {
                    skript.countdown = 9;
                    // Beim Löschen endet ein Zeilenkommentar vor dem End-Tag, damit das
                    // Skript geschlossen bleibt.
                    if (loeschen) zeilenKommentar = false;
                }
                if (!skript.an && !stil.an && TeilIst(zeile, p, "<!--", false)) kommentar.an = true;
                break;
            case '/':
                if (skript.an && TeilIst(zeile, p, "//", false)) {
                    if (!schlussGesucht) {
                        letzterKommentarSchluss = zeile.rfind("-->");
                        schlussGesucht = true;
                    }
                    zeilenKommentar = !(letzterKommentarSchluss != std::string_view::npos &&
                                        letzterKommentarSchluss >= p);
                }
                if (TeilIst(zeile, p, "/*", false)) {
                    if (stil.an) stilKommentar.an = true;
                    if (skript.an) skriptKommentar.an = true;
                }
                break;
            case '-':
                if (!skript.an && !stil.an && kommentar.an && TeilIst(zeile, p, "-->", false))
                    kommentar.countdown = 3;
                break;
            case '*':
                if (TeilIst(zeile, p, "*/", false)) {
                    if (stil.an && stilKommentar.an) stilKommentar.countdown = 2;
                    if (skript.an && skriptKommentar.an) skriptKommentar.countdown = 2;
                }
                break;
            default: break;
            }
            if (!skript.an && !kommentar.an) {
                if (c == '<') tag.an = true;
                if (tag.an && c == '>') tag.countdown = 1;
            }

            switch (ausgabeArt()) {
            case TAusgabeArt::Weglassen: break;
            case TAusgabeArt::Kopieren:
                aus.Platz(1);
                aus.Byte(c);
                break;
            case TAusgabeArt::Referenz:
                // Hier steht ein Testbyte oder das Byte nach einem schließenden Token;
                // auch dort kann ein UTF-8-Zeichen beginnen.
                p += EineReferenz(aus, z + p, z + n, utf8);
                continue;
            }
            ++p;
        }

        if (!umbruchBleibt && !skript.an && !stil.an && zeilenKommentar) {
            aus.Platz(2);
            aus.Byte('\r');
            aus.Byte('\n');
        }
    });
    return std::move(aus).Fertig();
}
