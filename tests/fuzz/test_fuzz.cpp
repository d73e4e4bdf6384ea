/*
 * Checks that generated scripts can be read back as text and that altered output is noticed.
 * Hand-written scripts go to SkripteDekodieren; real encoder output goes to SkriptAusgabePruefen,
 * first as produced and then altered; whole pages go through FallPruefen or EingabePruefen. In
 * these checks the returned string is the verdict, and an empty one means that nothing is wrong.
 * The pages come from the folders FUZZ_KORPUS and FUZZ_FUNDE, which the build must define.
 */
#include "pruefung.h"

#include "codierung/codierung.h"
#include "codierung/pruefung.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

using namespace std::string_literals;

namespace {

struct TDekodierFall {
    const char* name;
    TSkriptArt art;
    std::string skripte;
    // A script that decodes to nothing is written {u""}, one part without characters; {} has no
    // parts and therefore demands an error.
    std::vector<std::u16string> teile; // leer: muss abgelehnt werden
};

void PrintTo(const TDekodierFall& f, std::ostream* os) {
    *os << f.name;
}

class Dekodieren : public testing::TestWithParam<TDekodierFall> {};

TEST_P(Dekodieren, WieDerBrowser) {
    const auto& fall = GetParam();
    // The tail follows every script, so the decoder has to stop exactly at the end of the last one
    // and hand over the remainder.
    const std::string skripte = fall.skripte + "Rest";
    TDekodiert d;
    const std::string fehler = SkripteDekodieren(skripte, fall.art, d);
    if (fall.teile.empty()) {
        EXPECT_FALSE(fehler.empty());
        return;
    }
    ASSERT_EQ(fehler, "");
    // Ends the test on a different count, because the loop below indexes both vectors.
    ASSERT_EQ(d.teile.size(), fall.teile.size());
    for (std::size_t i = 0; i < d.teile.size(); ++i)
        EXPECT_EQ(d.teile[i].text, fall.teile[i]) << i;
    EXPECT_EQ(d.nachspann, "Rest");
}

const TSkriptArt Esc = TSkriptArt::Escape;
const TSkriptArt Arr = TSkriptArt::Array;

// In EscapeGemischt %62 is b, %u20AC the euro sign and %3c the less-than sign. In the array form
// y[254] is still accepted and y[255] refused. The s suffix keeps literals with NUL bytes at full
// length; without it the expected text of ArrayGemischt would be empty. An empty call is accepted
// alone (ArrayLeer) but not after another one (ArrayLeererAufruf).
INSTANTIATE_TEST_SUITE_P(
    Beispiele, Dekodieren,
    testing::Values(
        TDekodierFall{
            "EscapeGemischt", Esc, EscapeAnfang + "a%62%u20AC%3c" + EscapeEnde, {u"ab\u20AC<"}},
        TDekodierFall{"EscapeZweiTeile",
                      Esc,
                      EscapeAnfang + "x" + EscapeEnde + EscapeAnfang + "%uD83D%uDE00" + EscapeEnde,
                      {u"x", u"\U0001F600"}},
        TDekodierFall{"EscapeLeer", Esc, EscapeAnfang + EscapeEnde, {u""}},
        TDekodierFall{"EscapeUnvollstaendig", Esc, EscapeAnfang + "%4" + EscapeEnde, {}},
        TDekodierFall{"EscapeRohesSonderzeichen", Esc, EscapeAnfang + "a-b" + EscapeEnde, {}},
        TDekodierFall{"EscapeOhneEnde", Esc, EscapeAnfang + "ab", {}},
        TDekodierFall{"KeinSkript", Esc, "<p>", {}},
        TDekodierFall{"ArrayGemischt",
                      Arr,
                      ArrayAnfang + "y[0],y[97],\"\\u20AC\",y[254]" + ArrayEnde,
                      {u"\0a\u20AC\u00FE"s}},
        TDekodierFall{"ArrayMehrereAufrufe",
                      Arr,
                      ArrayAnfang + "y[97]);document.write(y[98],y[99]" + ArrayEnde,
                      {u"abc"}},
        TDekodierFall{"ArrayLeer", Arr, ArrayAnfang + ArrayEnde, {u""}},
        TDekodierFall{"ArrayElement255", Arr, ArrayAnfang + "y[255]" + ArrayEnde, {}},
        TDekodierFall{"ArrayFuehrendeNull", Arr, ArrayAnfang + "y[07]" + ArrayEnde, {}},
        TDekodierFall{
            "ArrayLeererAufruf", Arr, ArrayAnfang + "y[97]);document.write(" + ArrayEnde, {}},
        TDekodierFall{"ArrayDoppeltesKomma", Arr, ArrayAnfang + "y[97],,y[98]" + ArrayEnde, {}},
        TDekodierFall{"ArrayNul", Arr, ArrayAnfang + "y[97],y[\0\0"s, {}}));

// With false the bytes are read as Windows-1252: 0x80 is the euro sign, and 0x81, which has no
// character there, becomes U+0081. In the last line C3 without its second byte, the lone 80 and
// the cut-off E2 82 give one U+FFFD each.
TEST(AlsUtf16, NachZeichensatz) {
    EXPECT_EQ(AlsUtf16("a\x80\x81\xFF", false), u"a\u20AC\u0081\u00FF");
    EXPECT_EQ(AlsUtf16("\xE2\x82\xAC\xF0\x9F\x98\x80", true), u"\u20AC\U0001F600");
    // Was keine gültige Folge ist, liest der Browser als U+FFFD.
    EXPECT_EQ(AlsUtf16("\xC3x\x80\xE2\x82", true), u"\uFFFDx\uFFFD\uFFFD");
}

// Die Prüfung muss eine verfälschte Ausgabe bemerken.
struct TVerfaelschung {
    const char* name;
    bool ver2;
    std::string aus;
    std::string ein;
};

void PrintTo(const TVerfaelschung& f, std::ostream* os) {
    *os << f.name;
}

class Verfaelscht : public testing::TestWithParam<TVerfaelschung> {};

TEST_P(Verfaelscht, WirdBemerkt) {
    const auto& fall = GetParam();
    const std::string text = "<!DOCTYPE html><head><meta charset=utf-8></head><Body>\xC3\xA4 Hallo";
    TCodierOptionen optionen;
    optionen.WieOft = 3;
    std::string ausgabe = fall.ver2 ? JavaScriptCodierenVer2(text, optionen.Zeichensatz)
                                    : JavaScriptCodieren(text, optionen);
    // The untouched output must pass first, otherwise the rejection at the end would prove nothing
    // about the alteration.
    ASSERT_EQ(SkriptAusgabePruefen(text, optionen, ausgabe, fall.ver2), "");
    const std::size_t p = ausgabe.find(fall.aus);
    ASSERT_NE(p, std::string::npos);
    ausgabe.replace(p, fall.aus.size(), fall.ein);
    EXPECT_NE(SkriptAusgabePruefen(text, optionen, ausgabe, fall.ver2), "");
}

// EscapeZaehler replaces %61 by the letter a it stands for, so the decoded text stays the same and
// only the choice of encoded characters is wrong. ArrayTeilWeg drops y[60], the opening bracket
// before Body.
INSTANTIATE_TEST_SUITE_P(
    Beispiele, Verfaelscht,
    testing::Values(TVerfaelschung{"EscapeZeichen", false, "%u00E4", "%u00E5"},
                    TVerfaelschung{"EscapeZaehler", false, "H%61ll", "Hall"},
                    TVerfaelschung{"OhneDoctype", false, "<!DOCTYPE html>\r\n", ""},
                    TVerfaelschung{"OhneZeichensatz", false, "<meta charset=\"utf-8\">\r\n", ""},
                    TVerfaelschung{"ArrayElement", true, "y[97]", "y[98]"},
                    TVerfaelschung{"ArrayTeilWeg", true, "y[60],y[66]", "y[66]"},
                    TVerfaelschung{"HinweisWeg", true, "</noscript>", ""}));

TEST(Verfaelscht, ZaehlerMitAnderemWieOftBemerkt) {
    const std::string text = "<p>Buchstaben und Ziffern 0123456789</p>";
    TCodierOptionen optionen;
    optionen.WieOft = -4;
    const std::string ausgabe = JavaScriptCodieren(text, optionen);
    ASSERT_EQ(SkriptAusgabePruefen(text, optionen, ausgabe, false), "");
    // The output stays as it is and still decodes to the same text; only the expected spacing of
    // encoded characters changes, and that alone must be noticed.
    optionen.WieOft = 5;
    EXPECT_NE(SkriptAusgabePruefen(text, optionen, ausgabe, false), "");
}

std::vector<std::string> DateienIn(const char* ordner) {
    std::vector<std::filesystem::path> pfade;
    for (const auto& eintrag : std::filesystem::directory_iterator(ordner))
        if (eintrag.is_regular_file()) pfade.push_back(eintrag.path());
    // directory_iterator promises no order; sorting keeps the page numbers in failure messages the
    // same from run to run.
    std::sort(pfade.begin(), pfade.end());
    std::vector<std::string> inhalte;
    for (const auto& pfad : pfade) {
        std::ifstream datei(pfad, std::ios::binary);
        inhalte.emplace_back(std::istreambuf_iterator<char>(datei),
                             std::istreambuf_iterator<char>());
    }
    return inhalte;
}

struct TKorpusFall {
    const char* name;
    TCodierOptionen optionen;
    bool beschreibungCodieren;
    std::size_t mindestens; // so viele Bytes, die Seite dazu wiederholt
};

void PrintTo(const TKorpusFall& f, std::ostream* os) {
    *os << f.name;
}

class Korpus : public testing::TestWithParam<TKorpusFall> {};

TEST_P(Korpus, EigenschaftenGelten) {
    const auto seiten = DateienIn(FUZZ_KORPUS);
    ASSERT_GE(seiten.size(), 10u);
    for (std::size_t i = 0; i < seiten.size(); ++i) {
        // FallLesen takes the first four bytes of the file as settings. The options and
        // beschreibungCodieren are overwritten below, while mailTeilung stays as read.
        TFuzzFall fall = FallLesen(seiten[i]);
        const std::string seite = fall.text;
        fall.text.clear();
        // Copies the page at least once, even with mindestens 0. An empty page ends the loop,
        // since it could never reach the size. A page of 30 bytes with mindestens 40000 gives 1334
        // copies, 40020 bytes.
        do
            fall.text += seite;
        while (!seite.empty() && fall.text.size() < GetParam().mindestens);
        fall.optionen = GetParam().optionen;
        fall.beschreibungCodieren = GetParam().beschreibungCodieren;
        EXPECT_EQ(FallPruefen(fall), "") << "Seite " << i;
    }
}

// Its magnitude does not fit into int32, so plainly negating such a WieOft would overflow.
constexpr std::int32_t Kleinste = std::numeric_limits<std::int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Optionen, Korpus,
    testing::Values(
        TKorpusFall{"Vorgabe", {}, false, 0},
        TKorpusFall{
            "JedesDritte", {cdJavaScript, 3, true, false, zsAutomatisch, {}, {}, {}}, true, 0},
        TKorpusFall{
            "JedesZweiteNegativ", {cdHTML, -2, false, true, zsWindows1252, {}, {}, {}}, false, 0},
        TKorpusFall{"JedesUtf8", {cdJavaScriptVer2, 1, false, false, zsUTF8, {}, {}, {}}, true, 0},
        TKorpusFall{"Kleinste", {cdHTML, Kleinste, true, true, zsUTF8, {}, {}, {}}, false, 0},
        // Über 16384 Elemente gehen auf mehrere Aufrufe.
        TKorpusFall{
            "Lang", {cdJavaScriptVer2, 7, true, false, zsAutomatisch, {}, {}, {}}, false, 40000}));

TEST(Funde, JedeFrueherAbstuerzendeEingabeBesteht) {
    // Unlike in the corpus test, the first four bytes of each file stay in force, so every input
    // brings its own options.
    const auto funde = DateienIn(FUZZ_FUNDE);
    ASSERT_FALSE(funde.empty());
    for (std::size_t i = 0; i < funde.size(); ++i)
        EXPECT_EQ(EingabePruefen(funde[i]), "") << "Fund " << i;
}

} // namespace
