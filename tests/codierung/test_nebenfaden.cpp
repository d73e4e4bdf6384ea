// Bereinigen in einem eigenen Faden: die Stufe bekommt dieselben Bytes in
// derselben Folge, Fehler beider Seiten kommen beim Aufrufer an, und eine
// große Seite ergibt Byte für Byte dasselbe wie am Stück.
#include "codierung/codierung.h"
#include "codierung/nebenfaden.h"
#include "codierung/pruefung.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Nimmt von jedem Puffer nur einen Teil und prüft, dass der Rest beim
// nächsten Mal wieder vorn steht.
class TZoegerndeStufe final : public intern::TStufe {
  public:
    std::size_t Nehmen(std::string_view puffer, bool ende) override {
        EXPECT_FALSE(fertig) << "Aufruf nach dem Ende";
        EXPECT_EQ(puffer.substr(0, liegen.size()), liegen) << "Liegengelassenes fehlt vorn";
        if (ende) {
            text.append(puffer);
            fertig = true;
            return puffer.size();
        }
        const std::size_t n = zufall() % (puffer.size() + 1);
        text.append(puffer.substr(0, n));
        liegen.assign(puffer.substr(n));
        return n;
    }
    std::mt19937 zufall{7};
    std::string text;
    std::string liegen;
    bool fertig = false;
};

// Gibt text in Blöcken wechselnder Größe ab, auch leeren, wie ein Erzeuger.
void Erzeugen(const std::string& text, intern::TStufe& stufe) {
    std::mt19937 zufall(11);
    std::size_t p = 0;
    while (p < text.size()) {
        const std::size_t n = std::min(text.size() - p, std::size_t{zufall() % 5000});
        stufe.Nehmen(std::string_view(text).substr(p, n), false);
        p += n;
    }
    stufe.Nehmen({}, true);
}

TEST(Nebenfaden, StufeBekommtAllesInDerFolge) {
    std::string text;
    for (int i = 0; text.size() < 300000; ++i)
        text += std::to_string(i) + ' ';
    TZoegerndeStufe stufe;
    intern::NebenlaeufigWeitergeben([&text](intern::TStufe& s) { Erzeugen(text, s); }, stufe);
    EXPECT_TRUE(stufe.fertig);
    EXPECT_EQ(stufe.text, text);
}

// Wirft die Stufe, wartet der Erzeuger nicht mehr auf Platz: Er läuft zu Ende,
// die Stufe bekommt nichts mehr, und der Fehler kommt heraus; wirft der
// Erzeuger, ebenso.
TEST(Nebenfaden, FehlerKommenBeimAufruferAn) {
    class TWerfendeStufe final : public intern::TStufe {
      public:
        std::size_t Nehmen(std::string_view puffer, bool) override {
            if (++aufrufe == 3) throw std::runtime_error("Stufe");
            return puffer.size();
        }
        int aufrufe = 0;
    } werfend;
    std::size_t abgegeben = 0;
    const auto vieleBloecke = [&abgegeben](intern::TStufe& s) {
        const std::string block(1000, 'x');
        for (int i = 0; i < 1000; ++i) {
            s.Nehmen(block, false);
            ++abgegeben;
        }
        s.Nehmen({}, true);
    };
    EXPECT_THROW(intern::NebenlaeufigWeitergeben(vieleBloecke, werfend), std::runtime_error);
    EXPECT_EQ(werfend.aufrufe, 3);
    EXPECT_EQ(abgegeben, 1000u);

    TZoegerndeStufe stufe;
    const auto werfenderErzeuger = [](intern::TStufe& s) {
        s.Nehmen("abc", false);
        throw std::length_error("Erzeuger");
    };
    EXPECT_THROW(intern::NebenlaeufigWeitergeben(werfenderErzeuger, stufe), std::length_error);
    EXPECT_FALSE(stufe.fertig);

    // Ein Erzeuger, der ohne letzten Block aufhört, gilt nicht als fertig.
    const auto ohneLetzten = [](intern::TStufe& s) { s.Nehmen("abc", false); };
    TZoegerndeStufe stufe2;
    EXPECT_THROW(intern::NebenlaeufigWeitergeben(ohneLetzten, stufe2), std::logic_error);
}

std::string Wiederholt(std::string_view stueck, std::size_t mal) {
    std::string s;
    for (std::size_t i = 0; i < mal; ++i)
        s += stueck;
    return s;
}

class TSammler final : public TSenke {
  public:
    void Schreiben(std::string_view block) override { text.append(block); }
    std::string text;
};

// Über der Größe, ab der ein eigener Faden bereinigt: ein langer Kopf (mit
// Blöcken von 4 KB länger als die 16 Blöcke, die der Strom zurückhält, so
// kommt der zweite Durchgang dran), Absätze und ein minifiziertes Skript auf
// einer Zeile.
TEST(Nebenfaden, GrosseSeiteWieAmStueck) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "nur ein Kern";
    const std::string absatz = "<p>Gr\xF6\xDF"
                               "e &amp; Ma\xDF \x80</p>\r\n<!-- k -->\r\n"
                               "<script>var u = '//x'; /* b */ f(); // z\r\n</script>\r\n";
    const std::string seiten[] = {
        "<!DOCTYPE html><html><head><meta charset=\"windows-1252\"><title>" +
            Wiederholt("Titel ", 12000) + "</title></head><body>" + Wiederholt(absatz, 9000) +
            "<script>" + Wiederholt("var a='//',b=`${c}/*`,d=/x\\/y/;e=f/2;", 8000) +
            "</script></body></html>",
        "<body><script>" + Wiederholt("var a='//',b=`${c}/*`;/*x*/", 50000) + "</script>",
    };
    for (const std::string& seite : seiten) {
        ASSERT_GT(seite.size(), std::size_t{1} << 20);
        for (const TCodierung codierung : {cdJavaScript, cdJavaScriptVer2}) {
            TCodierOptionen optionen;
            optionen.Codierung = codierung;
            // Mit der Erwartung für die Prüfung entsteht das Ergebnis am Stück, ohne Faden.
            TErwartung erwartung;
            erwartung.ermitteln = true;
            const std::string erwartet = SeiteCodieren(seite, optionen, erwartung);
            ASSERT_EQ(SeiteCodieren(seite, optionen), erwartet);
            for (const std::size_t block : {std::size_t{4096}, StandardBlock}) {
                SCOPED_TRACE("Modus " + std::to_string(codierung) + ", Block " +
                             std::to_string(block));
                TSammler sammler;
                SeiteCodieren(seite, optionen, sammler, block);
                ASSERT_EQ(sammler.text, erwartet);
            }
        }
    }
}

} // namespace
