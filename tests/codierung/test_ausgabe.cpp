// Randfälle des Ausgabepuffers: Ausgaben, die genau an einer Blockgrenze ihre
// Reserve überschreiten.
#include "codierung/codierung.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Die Elementliste wechselt nach 16384 Elementen den Aufruf; hier fällt ein
// solcher Wechsel mit dem Ende der reservierten Ausgabe zusammen.
std::string SeiteAmBlockrand() {
    return std::string(278529, '\xFF') + "<body" + std::string(16379, '\xFF') + "a\xFF";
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
            // "<body" öffnet ein Tag, das nie endet: der Rest bleibt, wie er ist.
            EXPECT_EQ(ergebnis.substr(ergebnis.size() - 7), "\xFF\xFF\xFF\xFF\xFF"
                                                            "a\xFF");
        } else {
            const std::string schluss =
                (m.optionen.Codierung == cdJavaScript ? "%FF\"));//-->\r\n</script>"
                                                      : "\"\\u00FF\");//-->\r\n</script>") +
                NoscriptHinweis();
            ASSERT_GE(ergebnis.size(), schluss.size());
            EXPECT_EQ(ergebnis.substr(ergebnis.size() - schluss.size()), schluss);
        }
    }
}

} // namespace
