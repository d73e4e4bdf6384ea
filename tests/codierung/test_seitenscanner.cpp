#include "codierung/seitenscanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// Byte für Byte, unabhängig von den Vektorwegen.
std::size_t Vergleichssuche(std::string_view zeile, std::size_t p, std::size_t grenze,
                            intern::TKlassen aktiv) {
    while (p < grenze && (intern::Testklassen[static_cast<unsigned char>(zeile[p])] & aktiv) == 0)
        ++p;
    return p;
}

// Etwa jedes dichte-te Byte aus Testbytes, anderen ASCII-Bytes und Bytes über
// 127 (deren unteres Halbbyte dem eines Testbytes gleicht), sonst "q".
std::string ZufallsText(std::mt19937& zufall, std::size_t laenge, std::size_t dichte) {
    const std::string vorrat = "<>/*-'\"`{}&; abcXYZ09=\t\xBC\xAF\xAA\xBB\xA2\xE4\x80";
    std::string text(laenge, ' ');
    for (char& c : text)
        c = zufall() % dichte == 0 ? vorrat[zufall() % vorrat.size()] : 'q';
    return text;
}

// Jede Auswahl aktiver Klassen auf Zufallstexten, mit Anfängen und Grenzen an
// jeder Stelle eines Vektors.
TEST(NaechstesTestbyte, GleichDerSucheByteFuerByte) {
    std::mt19937 zufall(7);
    for (int runde = 0; runde < 60; ++runde) {
        const std::string text = ZufallsText(zufall, 80, 1 + runde % 12);
        for (intern::TKlassen aktiv = 1; aktiv < intern::kAlleKlassen; ++aktiv) {
            const std::size_t p = zufall() % 40;
            const std::size_t grenze = p + zufall() % (text.size() - p + 1);
            EXPECT_EQ(intern::NaechstesTestbyte(text, p, grenze, text.size(), aktiv),
                      Vergleichssuche(text, p, grenze, aktiv))
                << "Runde " << runde << ", Klassen " << aktiv << ", ab " << p << " bis " << grenze;
        }
    }
}

// Viele Suchen hintereinander mit gemerkter Maske: vorwärts in kleinen und
// großen Schritten, über die 64 Bytes einer Maske hinaus, mit wechselnden
// Klassen und einer Grenze vor dem Ende des Lesbaren.
TEST(TStopps, GleichDerSucheByteFuerByte) {
    std::mt19937 zufall(11);
    for (int runde = 0; runde < 200; ++runde) {
        const std::string text = ZufallsText(zufall, 300, 1 + runde % 20);
        const std::size_t grenze = 150 + zufall() % 151;
        intern::TStopps stopps;
        intern::TKlassen aktiv = 1 + zufall() % (intern::kAlleKlassen - 1);
        for (std::size_t p = zufall() % 8; p < grenze; p += 1 + zufall() % (runde % 2 ? 9 : 90)) {
            if (zufall() % 5 == 0) aktiv = 1 + zufall() % (intern::kAlleKlassen - 1);
            ASSERT_EQ(stopps.Naechster(text, p, grenze, text.size(), aktiv),
                      Vergleichssuche(text, p, grenze, aktiv))
                << "Runde " << runde << ", Klassen " << aktiv << ", ab " << p << " bis " << grenze;
        }
    }
}

// Welches ">" ein Tag beendet, nach den Zuständen des Tokenizers; die Zeile
// ist text bis zum ersten "|", dahinter steht die nächste: Nichts von ihr darf
// zum Tag zählen.
TEST(TagLesen, EndeUndZustand) {
    using enum intern::TTagZustand;
    struct TFall {
        const char* text;
        std::size_t ende; // npos: offen am Zeilenende
        intern::TTagZustand zustand;
    };
    constexpr auto offen = std::string_view::npos;
    const TFall faelle[] = {
        {"p>x", 2, Name},
        {"a href=\"x>y\">z", 13, NachWert},
        {"a title='a\"b>c'>", 16, NachWert},
        {"a =\"x>\">", 6, Attribut},         // "=" am Anfang gehört zum Namen
        {"a b=\"c\"=\"d>\">", 11, Attribut}, // ebenso hinter einem Wert
        {"a b=c\"d>e\"", 8, WertOhne},
        {"a b = 'x>' >", 12, VorAttribut},
        {"svg/>", 5, Schraeg},
        {"svg a=x/>", 9, WertOhne},
        {"a b=\"0123456789abcdefghij|klmnopqrstuvwxyz0123\">", offen, WertDoppelt},
        {"a b='0123456789abcdefghijklmnopq|'>", offen, WertEinfach},
        {"a b=\"x\" c|>", offen, Attribut},
        {"a b=|\"x>\"", offen, VorWert},
    };
    for (const TFall& f : faelle) {
        SCOPED_TRACE(f.text);
        const std::string_view text(f.text);
        const std::string_view zeile = text.substr(0, text.find('|'));
        intern::TTagZustand z = Name;
        EXPECT_EQ(intern::TagLesen(zeile, 1, z), f.ende);
        EXPECT_EQ(z, f.zustand);
    }
}

} // namespace
