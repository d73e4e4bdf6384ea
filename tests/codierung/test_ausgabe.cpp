// Randfälle des Ausgabepuffers: Ausgaben, die genau an einer Blockgrenze ihre
// Reserve überschreiten.
#include "codierung/ausgabe.h"
#include "codierung/codierung.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Die Elementliste wechselt nach 16384 Elementen den Aufruf; hier fällt ein
// solcher Wechsel mit dem Ende der reservierten Ausgabe zusammen (jedes Byte
// 0xFF wird ein Literal von genau der reservierten Länge).
std::string SeiteAmBlockrand() {
    return "x<body>" + std::string(16384 * 18 - 6, '\xFF') + ">";
}

struct TModus {
    const char* name;
    TCodierOptionen optionen;
};

TCodierOptionen Mit(TCodierung codierung, bool umbruch = true, bool loeschen = false) {
    TCodierOptionen o;
    o.Codierung = codierung;
    o.ZeilenumbruchBleibt = umbruch;
    o.KommentareLoeschen = loeschen;
    return o;
}

TEST(Ausgabe, BlockrandInJedemModus) {
    const std::string seite = SeiteAmBlockrand();
    const TModus modi[] = {
        {"js", Mit(cdJavaScript)},
        {"js2", Mit(cdJavaScriptVer2)},
        {"html", Mit(cdHTML)},
        {"html einzeilig ohne Kommentare", Mit(cdHTML, false, true)},
    };
    for (const auto& m : modi) {
        SCOPED_TRACE(m.name);
        const std::string ergebnis = SeiteCodieren(seite, m.optionen);
        EXPECT_EQ(ergebnis.find('\0'), std::string::npos);
        if (m.optionen.Codierung == cdHTML) {
            EXPECT_EQ(ergebnis.substr(ergebnis.size() - 11), "&#255;&#62;");
        } else {
            const std::string schluss =
                (m.optionen.Codierung == cdJavaScript
                     ? "%FF%3E\"));//-->\r\n</script>"
                     : "\"\\u00FF\");document.write(y[62]);//-->\r\n</script>") +
                NoscriptHinweis();
            ASSERT_GE(ergebnis.size(), schluss.size());
            EXPECT_EQ(ergebnis.substr(ergebnis.size() - schluss.size()), schluss);
        }
    }
}

} // namespace

// Sagt die Stufe Genug, ruft die Ausgabe sie nicht mehr und verwirft alles
// Weitere; der Erzeuger sieht es an Genug().
TEST(Ausgabe, GenugHaeltDieStufeAn) {
    class TErsteReicht final : public intern::TStufe {
      public:
        std::size_t Nehmen(std::string_view puffer, bool) override {
            gesehen += puffer;
            ++aufrufe;
            return Genug;
        }
        std::string gesehen;
        int aufrufe = 0;
    } stufe;
    intern::TAusgabe aus(stufe, 8);
    aus.Text("0123456789");
    EXPECT_TRUE(aus.Genug());
    aus.Text(std::string(100, 'x'));
    aus.Platz(64);
    aus.Byte('y');
    aus.Abschliessen();
    EXPECT_EQ(stufe.aufrufe, 1);
    EXPECT_EQ(stufe.gesehen, "01234567");
}
