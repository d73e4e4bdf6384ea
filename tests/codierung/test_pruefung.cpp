#include "codierung/pruefung.h"

#include "codierung/erkennung.h"
#include "codierung/fremdzeichensatz.h"
#include "codierung/javascript.h"
#include "codierung/seite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TPruefFall {
    const char* name;
    std::string text;
    TCodierung codierung;
    std::int32_t wieOft = 0;
    bool umbruchBleibt = true;
    bool kommentareLoeschen = false;
    TZeichensatz zeichensatz = zsAutomatisch;
    std::string zeichensatzName = {};
};

void PrintTo(const TPruefFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

TCodierOptionen Optionen(const TPruefFall& fall) {
    TCodierOptionen optionen;
    optionen.Codierung = fall.codierung;
    optionen.WieOft = fall.wieOft;
    optionen.ZeilenumbruchBleibt = fall.umbruchBleibt;
    optionen.KommentareLoeschen = fall.kommentareLoeschen;
    optionen.Zeichensatz = fall.zeichensatz;
    optionen.ZeichensatzName = fall.zeichensatzName;
    return optionen;
}

class Pruefung : public testing::TestWithParam<TPruefFall> {};

// Das echte Ergebnis besteht; jedes einzeln verfälschte Byte fällt auf, wo es
// auch steht: im Vorspann, im Skriptrahmen, in einem Escape, einer Referenz,
// einem Tag oder im Hinweis.
TEST_P(Pruefung, EchtesBestehtJedesVerfaelschteByteFaelltAuf) {
    const TPruefFall& fall = GetParam();
    const TCodierOptionen optionen = Optionen(fall);
    const std::string ergebnis = SeiteCodieren(fall.text, optionen);
    ASSERT_EQ(CodierungPruefen(fall.text, optionen, ergebnis), "");
    for (std::size_t i = 0; i < ergebnis.size(); ++i) {
        std::string falsch = ergebnis;
        falsch[i] = static_cast<char>(falsch[i] ^ 1);
        EXPECT_NE(CodierungPruefen(fall.text, optionen, falsch), "") << "Byte " << i;
    }
    EXPECT_NE(CodierungPruefen(fall.text, optionen, ergebnis.substr(0, ergebnis.size() - 1)), "");
    EXPECT_NE(CodierungPruefen(fall.text, optionen, ergebnis + " "), "");
}

// Mit dem, was das Codieren für die Prüfung ermittelt, ist das Ergebnis
// dasselbe, und die Prüfung findet an jedem verfälschten Byte, am gekürzten und
// am verlängerten Ergebnis dasselbe wie ohne; ermittelt wird es außer im
// Mail-Modus und bei einem fremden Zeichensatz.
TEST_P(Pruefung, MitErwartungDasselbe) {
    const TPruefFall& fall = GetParam();
    const TCodierOptionen optionen = Optionen(fall);
    TErwartung erwartung;
    const std::string ergebnis = SeiteCodieren(fall.text, optionen, erwartung);
    ASSERT_EQ(ergebnis, SeiteCodieren(fall.text, optionen));
    EXPECT_EQ(erwartung.art == TErwartung::TArt::Keine,
              fall.codierung == cdMail || !FremderZeichensatzFuer(fall.text, optionen).empty());
    ASSERT_EQ(CodierungPruefen(fall.text, optionen, ergebnis, erwartung), "");
    std::vector<std::string> falsche{ergebnis.substr(0, ergebnis.size() - 1), ergebnis + " "};
    for (std::size_t i = 0; i < ergebnis.size(); ++i) {
        falsche.push_back(ergebnis);
        falsche.back()[i] = static_cast<char>(falsche.back()[i] ^ 1);
    }
    for (const std::string& falsch : falsche) {
        const std::string grund = CodierungPruefen(fall.text, optionen, falsch, erwartung);
        EXPECT_NE(grund, "");
        EXPECT_EQ(grund, CodierungPruefen(fall.text, optionen, falsch));
    }
}

const std::string Seite = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">"
                          "<title>Gr\xC3\xB6\xC3\x9F"
                          "e</title>\r\n<script>// Men\xC3\xBC\r\nvar a = 1;</script></head>\r\n"
                          "<body><p>Hallo \xF0\x9F\x98\x80 &amp; 42</p><!-- weg -->\r\n"
                          "<pre>a\r\n\r\n b</pre></body></html>\r\n";
// Windows-1252 mit Euro-Zeichen und Anführungszeichen aus 0x80 bis 0x9F.
const std::string Seite1252 =
    "<html><body><p>\x80 5, \x93zitiert\x94 und \xE4</p></body></html>\r\n";
// Die Referenzen schieben die Angabe aus den ersten 1024 Bytes: die HTML-Codierung rückt sie vor.
const std::string AngabeWeitHinten = "<!DOCTYPE html><title>" + [] {
    std::string s;
    for (int i = 0; i < 300; ++i)
        s += "\xC3\xA4";
    return s;
}() + "</title><meta charset=\"utf-8\"><p>x</p>\r\n";
// Привет in KOI8-R.
const std::string SeiteKoi8 = "<html><head><meta charset=\"koi8-r\"></head>"
                              "<body><p>\xF0\xD2\xC9\xD7\xC5\xD4</p></body></html>\r\n";
// Die Angabe steht schon vorn, wo die HTML-Codierung sie einfügen würde.
const std::string AngabeVorn = "<meta charset=\"windows-1252\">\r\n<p>\xE4</p>\r\n";
const std::string AngabeHinterDoctype =
    "<!DOCTYPE html><meta charset=\"utf-8\"><p>\xC3\xA4</p>\r\n";
// Adressen im Text und in mailto-Zielen, eine IDN-Domain in UTF-8.
const std::string SeiteMitAdressen =
    "<!DOCTYPE html><meta charset=\"utf-8\"><p>Schreiben Sie an info@example.org oder "
    "<a href=\"mailto:b\xC3\xBCro@m\xC3\xBCller.de?subject=Hallo&amp;cc=x@y.de\">"
    "post@m\xC3\xBCller.de</a>.</p>\r\n";
const std::string AdressenKoi8 = "<meta charset=\"koi8-r\"><p>\xF0\xD2\xC9 a@b.ru</p>\r\n";

// Lange Strecken ohne Umlaut in Text und Tags, mit Umlauten, Referenzen und
// Zeilen dazwischen: so liest die Prüfung auch in ganzen Strecken.
const std::string LangeSeite = [] {
    std::string s = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head><body>\r\n";
    for (int i = 0; i < 4; ++i)
        s += "<p class=\"absatz-mit-langem-namen\">Die Besucher sehen im Quelltext nur Zahlen "
             "und Zeichen, 2024 wie 42; der Browser zeigt Gr\xC3\xB6\xC3\x9F"
             "e &amp; Stra\xC3\x9F"
             "e wie zuvor.</p>\r\n<a href=\"../seite.htm?a=1&amp;b=2\">Weiter zur "
             "n\xC3\xA4"
             "chsten Seite</a>\r\n";
    return s + "</body></html>\r\n";
}();
const std::string LangeSeite1252 = "<p>" + std::string(40, 'x') +
                                   " Gr\xF6\xDF"
                                   "e und \x80 in einer langen Zeile ohne Ende " +
                                   std::string(40, 'y') + "</p>\r\n";

// Ohne Angabe, gewählt als KOI8-R.
const std::string Koi8OhneAngabe = "<p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\r\n";
const std::string SeiteBom = "\xEF\xBB\xBF<p>\xC3\xA4</p>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Modi, Pruefung,
    testing::Values(
        TPruefFall{"Js", Seite, cdJavaScript}, TPruefFall{"JsJedenDritten", Seite, cdJavaScript, 3},
        TPruefFall{"JsJedenVierten", Seite, cdJavaScript, -4},
        TPruefFall{"Js2", Seite, cdJavaScriptVer2}, TPruefFall{"Js1252", Seite1252, cdJavaScript},
        TPruefFall{"Js2_1252", Seite1252, cdJavaScriptVer2},
        TPruefFall{"JsBom", SeiteBom, cdJavaScript}, TPruefFall{"JsKoi8", SeiteKoi8, cdJavaScript},
        TPruefFall{"Js2Koi8", SeiteKoi8, cdJavaScriptVer2}, TPruefFall{"Html", Seite, cdHTML},
        TPruefFall{"HtmlEinzeiligOhneKommentare", Seite, cdHTML, 0, false, true},
        TPruefFall{"Html1252", Seite1252, cdHTML},
        TPruefFall{"HtmlAlsUtf8Gewaehlt", Seite1252, cdHTML, 0, true, false, zsUTF8},
        TPruefFall{"HtmlAngabeVorgerueckt", AngabeWeitHinten, cdHTML},
        TPruefFall{"Mail", SeiteMitAdressen, cdMail},
        TPruefFall{"MailAngabeVorgerueckt", AngabeWeitHinten + "<p>a@b.de</p>", cdMail},
        TPruefFall{"Mail1252", Seite1252 + "<p>a@b.de</p>", cdMail},
        TPruefFall{"MailKoi8", AdressenKoi8, cdMail},
        TPruefFall{"JsKoi8Gewaehlt", Koi8OhneAngabe, cdJavaScript, 0, true, false, zsFremd,
                   "KOI8-R"},
        TPruefFall{"HtmlKoi8Gewaehlt", Koi8OhneAngabe, cdHTML, 0, true, false, zsFremd, "KOI8-R"},
        TPruefFall{"HtmlAngabeSchonVorn", AngabeVorn, cdHTML},
        TPruefFall{"HtmlAngabeHinterDoctype", AngabeHinterDoctype, cdHTML},
        TPruefFall{"HtmlBom", SeiteBom, cdHTML}, TPruefFall{"HtmlKoi8", SeiteKoi8, cdHTML},
        TPruefFall{"JsLang", LangeSeite, cdJavaScript},
        TPruefFall{"JsLangJedenFuenften", LangeSeite, cdJavaScript, 5},
        TPruefFall{"Js2Lang", LangeSeite, cdJavaScriptVer2},
        TPruefFall{"HtmlLang", LangeSeite, cdHTML},
        TPruefFall{"HtmlLang1252", LangeSeite1252, cdHTML},
        TPruefFall{"JsLang1252", LangeSeite1252, cdJavaScript}),
    [](const auto& info) { return std::string(info.param.name); });

// Die vorgerückte Angabe ist wirklich eingefügt, und die KOI8-R-Seite wird
// wirklich über ihren Zeichensatz gelesen: sonst prüften die Fälle oben nichts
// Eigenes.
TEST(Pruefung, FaelleTreffenIhrenWeg) {
    TCodierOptionen html;
    html.Codierung = cdHTML;
    EXPECT_NE(SeiteCodieren(AngabeWeitHinten, html).find("<!DOCTYPE html><meta charset=\"utf-8\">"),
              std::string::npos);
    EXPECT_EQ(FremderZeichensatz(SeiteKoi8), "KOI8-R");
}

// Ein Ergebnis eines anderen Modus oder mit anderen Optionen ist falsch, auch
// wenn es für sich eine gültige Codierung ist.
TEST(Pruefung, AndereOptionenFallenAuf) {
    TCodierOptionen js;
    TCodierOptionen jeden2 = js;
    jeden2.WieOft = 2;
    TCodierOptionen js2 = js;
    js2.Codierung = cdJavaScriptVer2;
    TCodierOptionen html = js;
    html.Codierung = cdHTML;
    TCodierOptionen loeschen = html;
    loeschen.KommentareLoeschen = true;
    EXPECT_NE(CodierungPruefen(Seite, js, SeiteCodieren(Seite, jeden2)), "");
    EXPECT_NE(CodierungPruefen(Seite, js, SeiteCodieren(Seite, js2)), "");
    EXPECT_NE(CodierungPruefen(Seite, html, SeiteCodieren(Seite, loeschen)), "");
    EXPECT_NE(CodierungPruefen(Seite, html, SeiteCodieren(Seite, js)), "");
    EXPECT_NE(CodierungPruefen(Seite + "x", js, SeiteCodieren(Seite, js)), "");
}

class TTextSenke final : public TSenke {
  public:
    void Schreiben(std::string_view block) override { text.append(block); }
    std::string text;
};

// Der eingestellte Link steht im Hinweis beider Skript-Codierungen, am Stück
// und im Strom gleich, und die Prüfung erwartet genau diesen Hinweis.
TEST(Pruefung, HinweisLinkInBeidenSkriptCodierungen) {
    for (const TCodierung modus : {cdJavaScript, cdJavaScriptVer2}) {
        TCodierOptionen mitLink;
        mitLink.Codierung = modus;
        mitLink.HinweisLink = "https://eigene.de/";
        TCodierOptionen ohne = mitLink;
        ohne.HinweisLink.clear();
        const std::string ergebnis = SeiteCodieren(Seite, mitLink);
        EXPECT_TRUE(ergebnis.ends_with(NoscriptHinweis("https://eigene.de/"))) << modus;
        EXPECT_EQ(
            ergebnis.substr(0, ergebnis.size() - NoscriptHinweis("https://eigene.de/").size()),
            SeiteCodieren(Seite, ohne)
                .substr(0, SeiteCodieren(Seite, ohne).size() - NoscriptHinweis().size()));
        TTextSenke senke;
        SeiteCodieren(Seite, mitLink, senke, 64);
        EXPECT_EQ(senke.text, ergebnis) << modus;
        EXPECT_EQ(CodierungPruefen(Seite, mitLink, ergebnis), "") << modus;
        EXPECT_NE(CodierungPruefen(Seite, ohne, ergebnis), "") << modus;
        EXPECT_NE(CodierungPruefen(Seite, mitLink, SeiteCodieren(Seite, ohne)), "") << modus;
        // Das Zurücksetzen kennt die Optionen des Laufs nicht; es liest den Link ab.
        EXPECT_TRUE(IstCodierungVon(Seite, ergebnis)) << modus;
        EXPECT_FALSE(IstCodierungVon(Seite + "x", ergebnis)) << modus;
    }
}

TEST(Pruefung, HinweisLinkAblesen) {
    for (const std::string link : {"https://eigene.de/", "https://a.de/?x=\"1\"&y=2", ""}) {
        const std::string ergebnis = "<script>...</script>" + NoscriptHinweis(link);
        if (link.empty())
            EXPECT_EQ(HinweisLinkAblesen(ergebnis), std::nullopt);
        else
            EXPECT_EQ(HinweisLinkAblesen(ergebnis), link);
    }
}

} // namespace
