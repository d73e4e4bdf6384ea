// Seiten in anderen deklarierten Zeichensätzen: jedes Zeichen wird mit seinem
// Codepunkt geschrieben, so wie der Browser es im Original liest.
#include "codierung/codierung.h"
#include "codierung/fremdzeichensatz.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

struct TZeichensatzFall {
    const char* name;
    std::string meta;     // Zeichensatz-Angabe, wie sie in der Seite steht
    std::string vorn;     // was die Skript-Codierungen davon vorn behalten
    std::string bytes;    // typische Zeichen in diesem Zeichensatz
    std::string entities; // dieselben Zeichen als Referenzen ihrer Codepunkte
    std::string escapes;  // in der Escape-Codierung
    std::string elemente; // in der Array-Codierung
};

void PrintTo(const TZeichensatzFall& f, std::ostream* os) {
    *os << f.name;
}

std::string Codiert(const std::string& seite, TCodierung modus) {
    TCodierOptionen o;
    o.Codierung = modus;
    return SeiteCodieren(seite, o);
}

class Fremdzeichensatz : public testing::TestWithParam<TZeichensatzFall> {};

TEST_P(Fremdzeichensatz, JedesZeichenMitSeinemCodepunkt) {
    const auto& f = GetParam();
    const std::string seite = f.meta + "<p>" + f.bytes + "</p>";
    EXPECT_EQ(Codiert(seite, cdHTML), f.meta + "<p>" + f.entities + "</p>");
    // Die Angabe bleibt vor dem Skript stehen, mit ihrer Bezeichnung.
    const std::string js = Codiert(seite, cdJavaScript);
    EXPECT_EQ(js.substr(0, f.vorn.size() + 7), f.vorn + "<script");
    EXPECT_NE(js.find("%3Cp%3E" + f.escapes + "%3C%2Fp%3E"), std::string::npos) << js;
    const std::string js2 = Codiert(seite, cdJavaScriptVer2);
    EXPECT_NE(js2.find("y[62]," + f.elemente + ",y[60]"), std::string::npos) << js2;
}

INSTANTIATE_TEST_SUITE_P(
    Zeichensaetze, Fremdzeichensatz,
    testing::Values(
        // Das "{" ist hier das zweite Byte eines Zeichens, kein Zeichen für sich.
        TZeichensatzFall{"ShiftJis", "<meta charset=\"Shift_JIS\">",
                         "<meta charset=\"Shift_JIS\">\r\n", "\x93\xFA\x96{\x8C\xEA",
                         "&#26085;&#26412;&#35486;", "%u65E5%u672C%u8A9E",
                         "\"\\u65E5\",\"\\u672C\",\"\\u8A9E\""},
        TZeichensatzFall{"EucJp", "<meta charset=\"euc-jp\">", "<meta charset=\"euc-jp\">\r\n",
                         "\xC6\xFC\xCB\xDC", "&#26085;&#26412;", "%u65E5%u672C",
                         "\"\\u65E5\",\"\\u672C\""},
        TZeichensatzFall{"Gbk", "<meta charset='GB2312'>", "<meta charset=\"GB2312\">\r\n",
                         "\xD6\xD0\xCE\xC4", "&#20013;&#25991;", "%u4E2D%u6587",
                         "\"\\u4E2D\",\"\\u6587\""},
        TZeichensatzFall{"Big5", "<meta charset=big5>", "<meta charset=\"big5\">\r\n",
                         "\xA4\xA4\xA4\xE5", "&#20013;&#25991;", "%u4E2D%u6587",
                         "\"\\u4E2D\",\"\\u6587\""},
        TZeichensatzFall{"EucKr", "<meta charset=\"EUC-KR\">", "<meta charset=\"EUC-KR\">\r\n",
                         "\xC7\xD1\xB1\xB9", "&#54620;&#44397;", "%uD55C%uAD6D",
                         "\"\\uD55C\",\"\\uAD6D\""},
        TZeichensatzFall{"Koi8r",
                         "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=KOI8-R\">",
                         "<meta charset=\"KOI8-R\">\r\n", "\xED\xCF", "&#1052;&#1086;",
                         "%u041C%u043E", "\"\\u041C\",\"\\u043E\""},
        TZeichensatzFall{"Windows1251", "<meta charset=\" Windows-1251 \">",
                         "<meta charset=\"Windows-1251\">\r\n", "\xCC\xEE", "&#1052;&#1086;",
                         "%u041C%u043E", "\"\\u041C\",\"\\u043E\""},
        TZeichensatzFall{"Windows1256", "<meta charset=\"windows-1256\">",
                         "<meta charset=\"windows-1256\">\r\n", "\xDA\xD1", "&#1593;&#1585;",
                         "%u0639%u0631", "\"\\u0639\",\"\\u0631\""},
        TZeichensatzFall{"Iso88592", "<meta charset=\"iso-8859-2\">",
                         "<meta charset=\"iso-8859-2\">\r\n", "\xA3\xF3", "&#321;&#243;",
                         "%u0141%u00F3", "\"\\u0141\",y[243]"},
        TZeichensatzFall{"Iso885915", "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>", "",
                         "\xA4\xBC", "&#8364;&#338;", "%u20AC%u0152", "\"\\u20AC\",\"\\u0152\""},
        // Ein Byte, das nicht decodiert, zeigt der Browser als U+FFFD.
        TZeichensatzFall{"UngueltigesByte", "<meta charset=\"shift_jis\">",
                         "<meta charset=\"shift_jis\">\r\n", "a\xA0", "&#97;&#65533;", "a%uFFFD",
                         "y[97],\"\\uFFFD\""},
        // Das ASCII-Byte eines ungültigen Paars gilt für sich, wie im Browser.
        TZeichensatzFall{"UngueltigesPaar", "<meta charset=\"shift_jis\">",
                         "<meta charset=\"shift_jis\">\r\n", "\xEBU", "&#65533;&#85;", "%uFFFDU",
                         "\"\\uFFFD\",y[85]"}));

// Windows-1252 mit allen Bezeichnungen, UTF-8 und unbekannte Angaben gehen den
// bisherigen Weg: Byte für Byte wie ohne Angabe.
TEST(Fremdzeichensatz, BekannteWegeBleiben) {
    for (const char* name :
         {"windows-1252", "ISO-8859-1", "latin1", "us-ascii", "utf-8", "UTF8", "gibtsnicht", ""}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(FremderZeichensatz(std::string("<meta charset=\"") + name + "\">"), "");
    }
    // Bezeichnungen, die nur der Browser so auflöst, nicht ICU.
    for (const auto& [bezeichnung, name] : {std::pair{"x-sjis", "Shift_JIS"},
                                            {" KOI ", "KOI8-R"},
                                            {"x-cp1251", "windows-1251"},
                                            {"iso-8859-9", "windows-1254"},
                                            {"logical", "ISO-8859-8-I"},
                                            {"gb2312", "GBK"},
                                            {"ks_c_5601-1987", "EUC-KR"},
                                            {"L9", "ISO-8859-15"}}) {
        SCOPED_TRACE(bezeichnung);
        EXPECT_EQ(FremderZeichensatz(std::string("<meta charset=\"") + bezeichnung + "\">"), name);
    }
    // Im Kopf zählt eine Angabe auch hinter 1024 Bytes, dahinter nicht, wie in Chromium.
    EXPECT_EQ(FremderZeichensatz(std::string(1024, ' ') + "<meta charset=\"koi8-r\">"), "KOI8-R");
    EXPECT_EQ(FremderZeichensatz("<p>" + std::string(1024, ' ') + "<meta charset=\"koi8-r\">"), "");
    // Eine BOM entscheidet vor jeder Angabe.
    EXPECT_EQ(FremderZeichensatz("\xEF\xBB\xBF<meta charset=\"koi8-r\">"), "");
}

// Eine feste Wahl gilt auch für eine Seite ohne oder mit anderer Angabe.
TEST(Fremdzeichensatz, GewaehlterZeichensatz) {
    TCodierOptionen o;
    o.Codierung = cdHTML;
    o.Zeichensatz = zsFremd;
    o.ZeichensatzName = "KOI8-R";
    EXPECT_EQ(SeiteCodieren("<p>\xED\xCF</p>", o), "<p>&#1052;&#1086;</p>");
    EXPECT_EQ(SeiteCodieren("<meta charset=\"utf-8\"><b>\xED</b>", o),
              "<meta charset=\"utf-8\"><b>&#1052;</b>");
    // Der Mail-Link ebenso; ein unverändert übernommener Linktext bleibt KOI8-R.
    EXPECT_EQ(MailLinkCodieren("a@b", "\xED", false, o),
              "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;\">\xED</a>");
    EXPECT_EQ(MailLinkCodieren("a@b", "\xED", true, o),
              "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;\">&#1052;</a>");
}

// Was die HTML-Codierung unverändert kopiert, bleibt im Zeichensatz der Seite.
TEST(Fremdzeichensatz, KopiertesBleibtImZeichensatz) {
    const std::string skript = "<script>s=\"\x93\xFA\x96{\";/* c */</script>";
    const std::string seite = "<meta charset=\"Shift_JIS\">" + skript;
    EXPECT_EQ(Codiert(seite, cdHTML), seite);
    TCodierOptionen o;
    o.Codierung = cdHTML;
    o.KommentareLoeschen = true;
    EXPECT_EQ(SeiteCodieren(seite, o),
              "<meta charset=\"Shift_JIS\"><script>s=\"\x93\xFA\x96{\";</script>");
}

} // namespace
