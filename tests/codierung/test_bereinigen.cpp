#include "codierung/bereinigen.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

struct TBereinigFall {
    const char* name;
    std::string eingabe;
    std::string ergebnis;
};

void PrintTo(const TBereinigFall& f, std::ostream* os) {
    *os << f.name;
}

class Bereinigen : public testing::TestWithParam<TBereinigFall> {};

TEST_P(Bereinigen, ByteGenau) {
    EXPECT_EQ(QuelltextBereinigen(GetParam().eingabe), GetParam().ergebnis);
}

INSTANTIATE_TEST_SUITE_P(
    Beispiele, Bereinigen,
    testing::Values(
        TBereinigFall{"Kommentar", "a<!--b-->c", "ac"},
        TBereinigFall{"KommentarUeberZeilen", "a<!-- b\r\n c -->d\r\ne", "a\r\nd\r\ne"},
        TBereinigFall{"SchlussOhneAnfang", "-->x", "-->x"},
        TBereinigFall{"HtmlKommentarImStil", "<style><!-- p{} --></style>",
                      "<style><!-- p{} --></style>"},
        TBereinigFall{"StilKommentar", "<style>p{}/* c */q{}</style>", "<style>p{}q{}</style>"},
        TBereinigFall{"Versteckkommentar",
                      "<script language=\"JavaScript\">\r\n<!--\r\ncode // comment\r\n//-->\r\n"
                      "</script>",
                      "<script language=\"JavaScript\">\r\ncode \r\n</script>"},
        TBereinigFall{"ZeilenkommentarVorEndTag", "<script>x=1; // note</script>after",
                      "<script>x=1; </script>after"},
        TBereinigFall{"ZeilenkommentarInZeichenkette", "<script>s='a//b';</script>z",
                      "<script>s='a//b';</script>z"},
        TBereinigFall{"BlockendeImZeilenkommentar", "<script>// a */ b </script>c",
                      "<script> b </script>c"},
        TBereinigFall{"Blockkommentar", "<script>a/*b*/c</script>", "<script>ac</script>"},
        TBereinigFall{"BlockkommentarZweiterSchluss", "<script>/*a*/*b*/</script>",
                      "<script>*b*/</script>"},
        // Das End-Tag beendet das Skript und mit ihm den offenen Blockkommentar.
        TBereinigFall{"OffenerBlockkommentar",
                      "<script>/* a\r\n</script>\r\nx\r\n<script>*/y</script>",
                      "<script>\r\n</script>\r\nx\r\n<script>*/y</script>"},
        TBereinigFall{"Noscript", "x<noscript>no</noscript>y", "xy"},
        TBereinigFall{"NoscriptGemischt", "x<NOSCRIPT>no</NoScript>y", "xy"},
        TBereinigFall{"NoscriptMitAttribut", "<noscript class=a>no</noscript>y",
                      "<noscript class=a>no</noscript>y"},
        TBereinigFall{"LeereZeile", "abc\r\n\r\ndef", "abc\r\ndef"},
        TBereinigFall{"LeereZeileAmEnde", "abc\r\n\r\n", "abc\r\n"},
        TBereinigFall{"LeereZeilenAmAnfang", "\r\n\r\nabc", "abc"},
        TBereinigFall{"KommentarZeile", "a\r\n<!-- x -->\r\nb", "a\r\nb"},
        TBereinigFall{"SkriptImKommentar", "<!--<script>x</script>-->z", "z"},
        // Im Kommentar beginnt kein Skript: Das erste "-->" schließt ihn.
        TBereinigFall{"VerschachtelterKommentar", "<!-- <script> <!-- x --> </script> -->",
                      " </script> -->"},
        TBereinigFall{"NoscriptMitSkript", "<noscript><script>// x\r\nabc</noscript>d", "d"},
        TBereinigFall{"Nul", "a\0b\r\nc"s, "a"}, TBereinigFall{"Leer", "", ""}));

// Ein offener Zeilenkommentar am Ende der letzten Zeile beendet die Ausgabezeile.
INSTANTIATE_TEST_SUITE_P(
    Randfaelle, Bereinigen,
    testing::Values(
        TBereinigFall{"ZeilenkommentarAmSeitenende", "<script>a // b", "<script>a \r\n"},
        TBereinigFall{"ZeilenkommentarBeiLeererAusgabe", "<script>\r\n// nur", "<script>\r\n"},
        // Das End-Tag wird in jeder Schreibweise gefunden, wie die anderen Element-Tokens.
        TBereinigFall{"EndTagGross", "<script>x=1; // note</SCRIPT>after",
                      "<script>x=1; </SCRIPT>after"},
        TBereinigFall{"ZweiZeilenkommentare", "<script>a // b // c</script>d",
                      "<script>a </script>d"}));

// Kommentare und schlichte Tags nimmt der Bereiniger am Stück; hier die
// Grenzen dieses Wegs: kürzeste Kommentare, "--!>", "--" im Kommentar und ein
// Start-Tag im Kommentar, das dort kein Element beginnt.
INSTANTIATE_TEST_SUITE_P(
    KommentareAmStueck, Bereinigen,
    testing::Values(
        TBereinigFall{"Kuerzester", "a<!-->b<!---->c", "abc"},
        TBereinigFall{"AusrufSchluss", "<p>a<!-- x --!>b</p>", "<p>ab</p>"},
        TBereinigFall{"StricheImKommentar", "a<!-- -- - -->b", "ab"},
        TBereinigFall{"UnvollstaendigerSchluss", "a<!-- x ->b\r\nc-->d", "a\r\nd"},
        TBereinigFall{"SkriptImKommentarAufDerZeile", "a<!-- <script> -->b // c\r\n</script>d",
                      "ab // c\r\n</script>d"},
        TBereinigFall{"NoscriptHinterKommentar", "<!--x--><noscript>n</noscript>y", "y"}));

// Regionen wie im Tokenizer des Browsers: was er als Kommentar liest, fällt
// weg, alles andere bleibt.
INSTANTIATE_TEST_SUITE_P(
    WieImTokenizer, Bereinigen,
    testing::Values(
        TBereinigFall{"KommentierterSkriptAnfang",
                      "<!-- <script> -->\r\n<p>Seite: http://x.de/a</p>\r\n<p>Ende</p>",
                      "<p>Seite: http://x.de/a</p>\r\n<p>Ende</p>"},
        TBereinigFall{"KommentarFormen", "a<!--->b<!--!>c-->d<!---!>e-->f", "abdf"},
        TBereinigFall{"EndTagMitLeerzeichen", "<script>var a=1;</script >\r\n<p>http://x.de/b</p>",
                      "<script>var a=1;</script >\r\n<p>http://x.de/b</p>"},
        TBereinigFall{"EndTagUeberZeilen", "<script>a=1</SCRIPT\r\n>//b",
                      "<script>a=1</SCRIPT\r\n>//b"},
        TBereinigFall{"EndTagMitAttribut", "<script>a=1</script foo>//b<!--c-->",
                      "<script>a=1</script foo>//b"},
        TBereinigFall{"ZeilenkommentarVorEndTagMitLeerzeichen", "<script>a // b</script >c",
                      "<script>a </script >c"},
        TBereinigFall{"KeinSkriptName", "<scripts>a//b</scripts>", "<scripts>a//b</scripts>"},
        TBereinigFall{"StilInSvg", "<svg><style>/*a*/</style></svg><!--b-->c",
                      "<svg><style>/*a*/</style></svg>c"},
        TBereinigFall{"StilNachSvg", "<svg></svg><style>/*a*/b</style>",
                      "<svg></svg><style>b</style>"},
        TBereinigFall{
            "RohtextBehaeltKommentare",
            "<xmp><!--a--></xmp><textarea><!--b--></textarea><title>/*c*/</title><!--d-->",
            "<xmp><!--a--></xmp><textarea><!--b--></textarea><title>/*c*/</title>"},
        TBereinigFall{"Plaintext", "<plaintext><!--a--></plaintext><noscript>b",
                      "<plaintext><!--a--></plaintext><noscript>b"},
        TBereinigFall{"NoscriptInZeichenkette", "<script>'<noscript>'</script>y</noscript>z",
                      "<script>'<noscript>'</script>y</noscript>z"},
        TBereinigFall{"NoscriptImKommentar", "<!--<noscript>-->a</noscript>b", "a</noscript>b"},
        // Werbung alter Art: "<!--" maskiert, darin "<script" doppelt; dort endet
        // das Skript am ersten End-Tag nicht. Sein Ende hängt an jedem "<!--"
        // und "-->": In ihm bleiben alle Kommentare, in den anderen nicht.
        TBereinigFall{"DoppeltMaskiert",
                      "<script><!--\r\ndocument.write(\"<script>a//b</script>\"); /* c */\r\n"
                      "//--></script><p>d</p><!--e--><script>f//g\r\n</script>",
                      "<script><!--\r\ndocument.write(\"<script>a//b</script>\"); /* c */\r\n"
                      "//--></script><p>d</p><script>f\r\n</script>"},
        TBereinigFall{"NurMaskiert", "<script><!--\r\na(); // b\r\n//--></script>",
                      "<script>\r\na(); \r\n</script>"}));

// Im Code liest der Scanner Literale, Klammern, "*" und "/" am Stück. Ob ein
// "/" einen regulären Ausdruck beginnt, hängt am Zeichen davor; hier steht
// dahinter jeweils "'/;t='//k'": als Ausdruck bleibt alles, als Division
// beginnt in "'/;t='" eine Zeichenkette, und "//k'" ist ein Kommentar.
// In einem Tag beginnt kein Kommentar und kein Skript, auch nicht im Wert
// eines Attributs, der ein ">" enthält oder über die Zeile reicht.
INSTANTIATE_TEST_SUITE_P(
    InTags, Bereinigen,
    testing::Values(TBereinigFall{"KommentarInWert", "<p title=\"<!--\">x</p><p>y</p>-->z<!--k-->",
                                  "<p title=\"<!--\">x</p><p>y</p>-->z"},
                    TBereinigFall{"SkriptInWert", "<p title='a><script>'>//b</p><!--k-->",
                                  "<p title='a><script>'>//b</p>"},
                    TBereinigFall{"WertUeberZeilen", "<p title=\"a\r\n<!-- b\">c<!--k-->",
                                  "<p title=\"a\r\n<!-- b\">c"},
                    TBereinigFall{"NoscriptInWert",
                                  "<a title=\"<noscript>\"><script>//k\r\n</script>",
                                  "<a title=\"<noscript>\"><script>\r\n</script>"}));

INSTANTIATE_TEST_SUITE_P(
    CodeAmStueck, Bereinigen,
    testing::Values(TBereinigFall{"AusdruckNachStern", "<script>a*/'/;t='//k'</script>",
                                  "<script>a*/'/;t='//k'</script>"},
                    TBereinigFall{"AusdruckNachKlammer", "<script>{}/'/;t='//k'</script>",
                                  "<script>{}/'/;t='//k'</script>"},
                    TBereinigFall{"DivisionNachRunderKlammer", "<script>(a)/'/;t='//k'</script>",
                                  "<script>(a)/'/;t='</script>"},
                    TBereinigFall{"DivisionNachZeichenkette", "<script>\"a\"/'/;t='//k'</script>",
                                  "<script>\"a\"/'/;t='</script>"},
                    TBereinigFall{"SchluesselwortHinterLiteral",
                                  "<script>\"a\"in/'/;t='//k'</script>",
                                  "<script>\"a\"in/'/;t='//k'</script>"},
                    TBereinigFall{"AusdruckNachAusdruck", "<script>/x/ /'/;t='//k'</script>",
                                  "<script>/x/ /'/;t='</script>"},
                    TBereinigFall{"AusdruckNachReturn", "<script>return/'/;t='//k'</script>",
                                  "<script>return/'/;t='//k'</script>"},
                    TBereinigFall{"VorlageMitKlammernImAusdruck",
                                  "<script>`a${ {b:'//'}[c] }//${d}`/'/;t='//k'</script>",
                                  "<script>`a${ {b:'//'}[c] }//${d}`/'/;t='</script>"},
                    TBereinigFall{"LiteralMitKleiner", "<script>s='<b>//'/'/;t='//k'</script>",
                                  "<script>s='<b>//'/'/;t='</script>"},
                    TBereinigFall{"LiteralAmZeilenende", "<script>s='x'\r\n/'/;t='//k'</script>",
                                  "<script>s='x'\r\n/'/;t='</script>"},
                    TBereinigFall{"OffenesLiteral", "<script>s='x\\\r\n//'/'/;t='//k'</script>",
                                  "<script>s='x\\\r\n//'/'/;t='</script>"},
                    TBereinigFall{"KleinerHinterLiteral", "<script>\"a\"<b//k\r\n</script>",
                                  "<script>\"a\"<b\r\n</script>"},
                    TBereinigFall{"BlockkommentarHinterLiteral",
                                  "<script>'a'/*k*/+/'/;t='//k'</script>",
                                  "<script>'a'+/'/;t='//k'</script>"}));

// Viele Literale mit "//" auf einer langen Zeile bleiben, wie sie sind, und
// der Kommentar dahinter endet vor dem End-Tag.
TEST(Bereinigen, VieleLiteraleAufEinerLangenZeile) {
    std::string zeile = "<script>";
    for (int i = 0; i < 3000; ++i)
        zeile += "a='//x';b=/\\/\\//g;";
    const std::string erwartet = zeile + "</script>b";
    zeile += "// c</script>b";
    EXPECT_EQ(QuelltextBereinigen(zeile), erwartet);
}

// Ein Literal endet nur an seinem eigenen, nicht escapten Zeichen, wo immer es
// in einem Block der Suche steht; was davor wie ein Kommentar aussieht, bleibt.
TEST(Bereinigen, LiteralEndetAnJederStelle) {
    struct TArt {
        const char* zeichen;
        const char* innen; // die Schlusszeichen der anderen Arten, "//" und das eigene escapt
    };
    const TArt arten[] = {{"'", "a\"b`c/d//e\\'f"},
                          {"\"", "a'b`c/d//e\\\"f"},
                          {"`", "a'b\"c/d//e\\`f$g"},
                          {"/", "a'b\"c`d[/]e\\/f"}};
    for (const TArt& art : arten)
        for (std::size_t vor = 0; vor < 40; ++vor) {
            const std::string literal =
                std::string("s=") + art.zeichen + std::string(vor, 'x') + art.innen + art.zeichen;
            SCOPED_TRACE(literal);
            EXPECT_EQ(QuelltextBereinigen("<script>" + literal + ";// k\r\n</script>x"),
                      "<script>" + literal + ";\r\n</script>x");
        }
}

} // namespace
