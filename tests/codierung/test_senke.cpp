// Blockweise nach einer Senke kommt Byte für Byte dasselbe heraus wie am
// Stück, auch wenn Tokens, UTF-8-Folgen, Doctype, Zeichensatz-Angaben und
// offene Tags über Blockgrenzen reichen.
#include "codierung/codierung.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Appends the blocks in the order they arrive, so that the result can be compared with the output
// made in one piece. Each call also demands a non-empty block, so the encoder must not call the
// sink when it has nothing to deliver. For the page "Leer", with no output, that means no call at
// all.
class TSammler final : public TSenke {
  public:
    // The check is non-fatal: after an empty block the test goes on, and the comparison of the
    // whole text still takes place.
    void Schreiben(std::string_view block) override {
        EXPECT_FALSE(block.empty());
        text.append(block);
    }
    std::string text;
};

// One input page. The name also becomes part of the test name, so it has to be unique and may hold
// only letters, digits and underscores.
struct TSeite {
    const char* name;
    std::string text;
};

// GoogleTest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of TSeite. Without it a failure would dump the raw structure instead of the short name.
void PrintTo(const TSeite& seite, std::ostream* aus) {
    *aus << seite.name;
}

// With mal = 0 the result is the empty string.
std::string Wiederholt(std::string_view stueck, std::size_t mal) {
    std::string s;
    for (std::size_t i = 0; i < mal; ++i)
        s += stueck;
    return s;
}

// The literal is split after \xDF because a hex escape takes in every hex digit that follows, and
// the "e" is one. F6 cannot start a UTF-8 sequence, so a page with this paragraph is not valid
// UTF-8. The script holds "//" once inside a string and once as a real comment, so a cut between
// them must not lose the state of the scan.
const std::string Absatz = "<p>Gr\xF6\xDF"
                           "e &amp; Ma\xDF \x80</p>\r\n<!-- k -->\r\n"
                           "<script>var u = '//x'; /* b */ f(); // z\r\n</script>\r\n";
// Holds sequences of two, three and four bytes, so small blocks have a chance to cut inside each
// length.
const std::string Utf8Absatz = "<p>\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80 x</p>\n";

// Has to stay below Absatz and Utf8Absatz: globals of one source file are initialised in order of
// definition, and these strings are built from both.
const TSeite Seiten[] = {
    {"Leer", ""},
    {"NurLeerraum", " \r\n\t "},
    {"Realistisch", "<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1252\"><title>T</title>"
                    "</head>\r\n<body>\r\n" +
                        Wiederholt(Absatz, 200) + "</body></html>"},
    {"XmlUndDoctype", "  <?xml version=\"1.0\"?>\n<!doctype html><html><head></head><body>" +
                          Wiederholt(Absatz, 50)},
    {"OhneBody", "<script>" + Wiederholt("var a='//',b=`${c}/*`,d=/x\\/y/;", 300) + "</script>"},
    {"BodyVorn", "<BODY>" + Wiederholt(Absatz, 40)},
    {"MetaNachVielKopf", "<html><head><title>" + Wiederholt("Titel ", 400) +
                             "</title><meta http-equiv=x content=\"a\" charset='utf-8'></head>"
                             "<body>x"},
    {"MetaOhneEnde", "<head><meta charset=iso-8859-1 " + Wiederholt("a", 3000)},
    {"BodyImMetaTag", "<meta name=x" + Wiederholt(" y", 500) + "<body charset=koi8-r>z"},
    {"OffenesTagAmEnde", Wiederholt(Absatz, 30) + "<div class=\"" + Wiederholt("x", 700)},
    {"OffenesEndTagAmEnde", Wiederholt(Absatz, 30) + "</htm"},
    // Das offene Tag beginnt weit vor dem letzten "<": blockweise darf nichts
    // davon schon hinaus sein, auch nicht nach einem ">" im offenen Wert.
    {"OffenesTagMitKleinerImWert",
     Wiederholt(Absatz, 30) + "<p title=\"a>b " + Wiederholt("x", 700) + "<c d"},
    {"OffeneTagsInKette", Wiederholt(Absatz, 30) + Wiederholt("<a b=\"<", 100) + "c"},
    {"OffenesTagImSkript",
     "<body><script>if (a " + Wiederholt("<", 1) + "b" + Wiederholt(" c", 600)},
    {"KleinerOhneName", Wiederholt(Absatz, 30) + "a < b " + Wiederholt("z", 900)},
    {"Utf8", "<meta charset=utf-8><body>" + Wiederholt(Utf8Absatz, 300)},
    {"Utf8MitBom", "\xEF\xBB\xBF<p>" + Wiederholt(Utf8Absatz, 300)},
    {"Noscript", Wiederholt("<noscript>n</noscript><p>a</p>\n", 200)},
    {"AngabeHinterReferenzen", "<title>" + Wiederholt("\xE4", 300) +
                                   "</title><meta charset=\"windows-1252\">" +
                                   Wiederholt(Absatz, 20)},
    {"AngabeUndDoctypeSpaet", "<title>" + Wiederholt("\xE4", 300) +
                                  "</title><meta charset=\"windows-1252\">" +
                                  Wiederholt(Absatz, 20) + "<!DOCTYPE html>"},
    // Ein minifiziertes Skript über mehr als 64 KB auf einer Zeile geht in
    // Stücken hinaus; dahinter kommt ein Doctype, der die Angabe verhindert.
    {"AngabeVorLangemSkript",
     "<title>" + Wiederholt("\xE4", 300) + "</title><meta charset=\"windows-1252\"><script>" +
         Wiederholt("var a='//',b=`${c}/*`,d=/x\\/y/;e=f/2;", 3000) + "</script><p>\xE4</p>"},
    {"DoctypeHinterLangemSkript",
     "<title>" + Wiederholt("\xE4", 300) + "</title><meta charset=\"windows-1252\"><script>" +
         Wiederholt("var a='//',b=`${c}/*`;", 4000) + "</script><!DOCTYPE html>"},
    {"DoctypeNachAngabe", "<meta charset=\"windows-1252\"><!DOCTYPE html>" + Wiederholt(Absatz, 5)},
    {"LangeZeile", Wiederholt("<b>x</b> &amp; y <!--c--> ", 2000)},
    {"Koi8r",
     "<meta charset=\"koi8-r\"><body>" + Wiederholt("<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\n", 300)},
    // Mail: Adressen im Text und in Links; die Referenzen schieben die Angabe
    // aus der Sichtweite, und ein Ziel mit Umlaut kippt die Seite nach UTF-8.
    {"MailAdressen",
     "<meta charset=\"windows-1252\"><body>" +
         Wiederholt("<p>a@b.de <a href=\"mailto:c@d.de?subject=\xE4\">x</a></p>\n", 200)},
    {"MailAngabeAusSicht", "<title>" + Wiederholt("x@y.de ", 100) +
                               "</title><meta charset=\"windows-1252\"><p>\xE4 e@f.de</p>"},
    {"MailAngabeUndDoctypeSpaet", "<title>" + Wiederholt("x@y.de ", 100) +
                                      "</title><meta charset=\"utf-8\">" +
                                      Wiederholt("<p>e@f.de</p>", 100) + "<!DOCTYPE html>"},
    {"MailZielKipptNachUtf8",
     Wiederholt("<p>\xC3\xA4 a@b.de</p>", 100) + "<a href=\"mailto:\xE4@b.de\">x</a>"},
    {"MailMitBom", "\xEF\xBB\xBF<meta charset=\"windows-1252\">" + Wiederholt("a@b.de ", 300)},
};

// Sets four fields and leaves the others at the defaults of TCodierOptionen. A mode that needs
// more, such as a chosen charset, sets it on the returned copy.
TCodierOptionen Mit(TCodierung codierung, std::int32_t wieOft = 0, bool umbruch = true,
                    bool loeschen = false) {
    TCodierOptionen o;
    o.Codierung = codierung;
    o.WieOft = wieOft;
    o.ZeilenumbruchBleibt = umbruch;
    o.KommentareLoeschen = loeschen;
    return o;
}

class Blockweise : public testing::TestWithParam<TSeite> {};

// The overload that returns a string supplies the expected text, the overload with a sink has to
// reproduce it. Seven modes with five block sizes make 35 comparisons for each page.
TEST_P(Blockweise, WieAmStueck) {
    // Ein gewählter fremder Zeichensatz geht wie ein deklarierter am Stück.
    TCodierOptionen gewaehlt = Mit(cdHTML);
    gewaehlt.Zeichensatz = zsFremd;
    gewaehlt.ZeichensatzName = "KOI8-R";
    const TCodierOptionen modi[] = {
        Mit(cdJavaScript), Mit(cdJavaScript, 3),        Mit(cdJavaScriptVer2),
        Mit(cdHTML),       Mit(cdHTML, 0, false, true), gewaehlt,
        Mit(cdMail),
    };
    // The expected text depends on the page and the mode but not on the block size, so it is
    // computed once outside the inner loop.
    for (const TCodierOptionen& optionen : modi) {
        const std::string erwartet = SeiteCodieren(GetParam().text, optionen);
        // A size of 1 asks for a cut as early as possible, while with large sizes many pages fit
        // into a single block. The explicit std::size_t gives all elements the type of
        // StandardBlock, without which the list would not compile.
        for (const std::size_t block : {std::size_t{1}, std::size_t{13}, std::size_t{700},
                                        std::size_t{4096}, StandardBlock}) {
            SCOPED_TRACE("Modus " + std::to_string(optionen.Codierung) + ", WieOft " +
                         std::to_string(optionen.WieOft) + ", Block " + std::to_string(block));
            // A fresh collector for each size, because it only ever appends.
            TSammler sammler;
            SeiteCodieren(GetParam().text, optionen, sammler, block);
            // Ends the test for this page at the first difference, so one fault does not print
            // long pages again for every further size and mode.
            ASSERT_EQ(sammler.text, erwartet);
        }
    }
}

// The generator replaces the running index in the test name with the name of the page, so a single
// page can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Seiten, Blockweise, testing::ValuesIn(Seiten),
                         [](const auto& info) { return std::string(info.param.name); });

// Ein großes Ergebnis kommt in vielen Blöcken, keiner viel größer als verlangt.
TEST(Blockweise, BloeckeBleibenKlein) {
    // Keeps just the largest size and the number of blocks, so the output of a large page is not
    // held in memory.
    class TGroessen final : public TSenke {
      public:
        void Schreiben(std::string_view block) override {
            groesste = std::max(groesste, block.size());
            ++bloecke;
        }
        std::size_t groesste = 0;
        std::size_t bloecke = 0;
    };
    // Absatz has 91 bytes, so the page has 1,820,000.
    const std::string seite = Wiederholt(Absatz, 20000);
    for (const TCodierung codierung : {cdJavaScript, cdJavaScriptVer2, cdHTML, cdMail}) {
        SCOPED_TRACE(codierung);
        TGroessen groessen;
        SeiteCodieren(seite, Mit(codierung), groessen, 65536);
        // The integer division 1,820,000 / 65536 gives 27, so at least 28 blocks have to arrive. A
        // version that gathers everything and delivers it at the end fails here.
        EXPECT_GT(groessen.bloecke, seite.size() / 65536);
        // The requested size is a target and not a hard limit: a block may exceed it, but may not
        // be larger than 131072 bytes.
        EXPECT_LE(groessen.groesste, 2 * 65536);
    }
}

} // namespace
