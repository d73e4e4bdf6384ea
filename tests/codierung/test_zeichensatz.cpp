#include "codierung/html.h"
#include "codierung/zeichensatz.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TErkennFall {
    const char* name;
    std::string text;
    TZeichensatz erkannt;
};

void PrintTo(const TErkennFall& f, std::ostream* os) {
    *os << f.name;
}

class Erkennen : public testing::TestWithParam<TErkennFall> {};

TEST_P(Erkennen, Automatisch) {
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsAutomatisch), GetParam().erkannt);
    // Eine feste Wahl gilt immer.
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsWindows1252), zsWindows1252);
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsUTF8), zsUTF8);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, Erkennen,
    testing::Values(
        TErkennFall{"Ascii", "<p>Hallo</p>", zsWindows1252},
        TErkennFall{"AsciiMitMeta", "<meta charset=\"UTF-8\"><p>x", zsUTF8},
        TErkennFall{"AsciiMitHttpEquiv",
                    "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">",
                    zsUTF8},
        TErkennFall{"AsciiMitAnderemMeta", "<meta charset=\"iso-8859-1\">", zsWindows1252},
        TErkennFall{"CharsetAusserhalbMeta", "<p>charset=utf-8</p>", zsWindows1252},
        TErkennFall{"Windows1252Umlaut",
                    "Gr\xF6\xDF"
                    "e",
                    zsWindows1252},
        TErkennFall{"Utf8Umlaut",
                    "Gr\xC3\xB6\xC3\x9F"
                    "e",
                    zsUTF8},
        TErkennFall{"Utf8MitWindowsMeta", "<meta charset=windows-1252>\xC3\xA4", zsUTF8},
        TErkennFall{"NurBom", "\xEF\xBB\xBF", zsUTF8},
        TErkennFall{"BomMitUngueltigem", "\xEF\xBB\xBF\xE4", zsUTF8},
        TErkennFall{"Abgeschnitten", "a\xE2\x82", zsWindows1252},
        TErkennFall{"Leer", "", zsWindows1252}));

struct THtmlUtf8Fall {
    const char* name;
    std::string eingabe;
    std::string ergebnis;
};

void PrintTo(const THtmlUtf8Fall& f, std::ostream* os) {
    *os << f.name;
}

class HtmlUtf8 : public testing::TestWithParam<THtmlUtf8Fall> {};

TEST_P(HtmlUtf8, ReferenzenDerCodepunkte) {
    TCodierOptionen o;
    o.KommentareLoeschen = false;
    EXPECT_EQ(HTMLCodieren(GetParam().eingabe, o), GetParam().ergebnis);
}

INSTANTIATE_TEST_SUITE_P(
    Faelle, HtmlUtf8,
    testing::Values(
        THtmlUtf8Fall{"Umlaut", "<b>\xC3\xA4</b>", "<b>&#228;</b>"},
        THtmlUtf8Fall{"Euro", "\xE2\x82\xAC 5", "&#8364; &#53;"},
        THtmlUtf8Fall{"CJK", "\xE6\x97\xA5\xE6\x9C\xAC", "&#26085;&#26412;"},
        THtmlUtf8Fall{"Emoji", "\xF0\x9F\x98\x80", "&#128512;"},
        // Kopierte Bereiche behalten ihre Bytes.
        THtmlUtf8Fall{
            "InTagSkriptKommentar",
            "<a title=\"\xC3\xA4\">\xC3\xA4</a><script>s='\xC3\xA4';</script><!--\xC3\xA4-->",
            "<a title=\"\xC3\xA4\">&#228;</a><script>s='\xC3\xA4';</script><!--\xC3\xA4-->"},
        THtmlUtf8Fall{"BomBleibtVorn", "\xEF\xBB\xBF\xC3\xA4\r\nx", "\xEF\xBB\xBF&#228;\r\n&#120;"},
        THtmlUtf8Fall{"NachSchlussToken", "<!--x-->\xC3\xA4", "<!--x-->&#228;"}));

TEST(HtmlUtf8, UngueltigeBytesBleibenEinzeln) {
    TCodierOptionen o;
    o.Zeichensatz = zsUTF8;
    EXPECT_EQ(HTMLCodieren("\xC3\xA4\xC3", o), "&#228;&#195;");
    EXPECT_EQ(HTMLCodieren("\xE2\x82x", o), "&#226;&#130;&#120;");
    // Als Windows-1252 gelesen sind es zwei Zeichen.
    o.Zeichensatz = zsWindows1252;
    EXPECT_EQ(HTMLCodieren("\xC3\xA4", o), "&#195;&#164;");
}

TEST(Windows1252, Codepunkte) {
    EXPECT_EQ(Windows1252Codepunkt(0x80), U'\u20AC');
    EXPECT_EQ(Windows1252Codepunkt(0x9F), U'\u0178');
    EXPECT_EQ(Windows1252Codepunkt(0x81), 0u);
    EXPECT_EQ(Windows1252Codepunkt(0xE4), 0xE4u);
}

} // namespace
