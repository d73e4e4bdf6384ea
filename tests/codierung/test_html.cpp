/*
 * Pins down the HTML encoding byte by byte: text between tags comes out as decimal character
 * references, while tags, existing references, scripts and styles are copied as they stand, and
 * comments are copied or deleted depending on an option. A table row supplies input, options and
 * the complete expected output; the one parameterised test encodes the input and compares. The
 * suites add only rows to that test, grouped by the rule they exercise. Two plain tests at the end
 * check the reference for a single character and a very long script line.
 */
#include "codierung/html.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// A row is filled by position. The two neighbouring bools can be swapped without a compiler error,
// so mind their order when adding a case.
struct THtmlFall {
    // Appears only through PrintTo. The suites are instantiated without a name generator, so
    // googletest numbers the cases, and a filter has to give the index, for instance
    // Beispiele/HtmlCodieren.ByteGenau/4 for "Umlaut".
    const char* name;
    // A NUL can be part of the input, but only from a literal with the suffix s, as in "a\0b"s.
    // Built from a plain literal the string would end before the NUL, and the case would test just
    // "a".
    std::string eingabe;
    // With true a line break in the text stays \r\n and an empty line between two others
    // disappears. With false, breaks between text lines become blanks, so "a\r\n\r\nb" gives &#97;
    // and &#98; with two blanks between them. Breaks inside a script stay even then, and in pre or
    // textarea they become &#10;.
    bool umbruchBleibt;
    // Covers HTML comments as well as those in scripts and styles. A line break inside a deleted
    // HTML comment survives: "x<!--a\r\nb-->y" becomes &#120;\r\n&#121;, or has one blank in the
    // middle when lines are joined.
    bool loeschen;
    // The whole output, copied parts included. An unclosed "&" keeps the text behind it plain
    // until a ";", a blank or the end of the line, even across a tag: in "&x<b>y z" only the z is
    // encoded, as &#122;.
    std::string ergebnis;
};

// Found by googletest through argument-dependent lookup, so it has to stay in the namespace of
// THtmlFall. Without it a failing case would be reported as a dump of the struct's bytes instead
// of its name.
void PrintTo(const THtmlFall& f, std::ostream* os) {
    *os << f.name;
}

// Holds no state; it only binds the row type to the test, so cases can't influence one another
// through it.
class HtmlCodieren : public testing::TestWithParam<THtmlFall> {};

TEST_P(HtmlCodieren, ByteGenau) {
    const auto& f = GetParam();
    // Built anew for each case. Whatever isn't set below keeps the default of TCodierOptionen, so
    // changing a default there can shift results in these suites.
    TCodierOptionen o;
    o.Codierung = cdHTML;
    o.ZeilenumbruchBleibt = f.umbruchBleibt;
    o.KommentareLoeschen = f.loeschen;
    // Full strings are compared, so a surplus or missing break at the very end shows too:
    // "Text\r\n\r\n" has to end in exactly one \r\n.
    EXPECT_EQ(HTMLCodieren(f.eingabe, o), f.ergebnis);
}

// The codes of H, a, l, l, o are 72, 97, 108, 108, 111. Ordinary letters are encoded as well, not
// just umlauts or markup characters.
const std::string Hallo = "&#72;&#97;&#108;&#108;&#111;";
// The blank before the digit stays a blank; the digit 1 itself becomes &#49;.
const std::string Zeile1 = "&#90;&#101;&#105;&#108;&#101; &#49;";
const std::string Zeile2 = "&#90;&#101;&#105;&#108;&#101; &#50;";

// Die Beispiele der Beschreibung des Verfahrens, Byte für Byte.
INSTANTIATE_TEST_SUITE_P(
    Beispiele, HtmlCodieren,
    testing::Values(
        THtmlFall{"HalloWelt", "Hallo Welt", true, false, Hallo + " &#87;&#101;&#108;&#116;"},
        THtmlFall{"Absatz", "<p>Hallo</p>", true, false, "<p>" + Hallo + "</p>"},
        THtmlFall{"Referenz", "A &amp; B", true, false, "&#65; &amp; &#66;"},
        THtmlFall{"EinzelnesUnd", "Tom & Jerry", true, false,
                  "&#84;&#111;&#109; & &#74;&#101;&#114;&#114;&#121;"},
        THtmlFall{"Umlaut", "<b>\xE4</b>", true, false, "<b>&#228;</b>"},
        THtmlFall{"ZweiZeilen", "Zeile 1\r\nZeile 2", true, false, Zeile1 + "\r\n" + Zeile2},
        THtmlFall{"ZweiZeilenVerbunden", "Zeile 1\r\nZeile 2", false, false, Zeile1 + " " + Zeile2},
        THtmlFall{"LeereZeile", "a\r\n\r\nb", true, false, "&#97;\r\n&#98;"},
        THtmlFall{"LeereZeileVerbunden", "a\r\n\r\nb", false, false, "&#97;  &#98;"},
        THtmlFall{"LeerAmAnfang", "\r\n\r\na", true, false, " \r\n&#97;"},
        THtmlFall{"LeerAmEnde", "Text\r\n\r\n", true, false, "&#84;&#101;&#120;&#116;\r\n"},
        THtmlFall{"LeerAmEndeVerbunden", "Text\r\n\r\n", false, false, "&#84;&#101;&#120;&#116; "},
        THtmlFall{"Kommentar", "x<!--a\r\nb-->y", true, false, "&#120;<!--a\r\nb-->&#121;"},
        THtmlFall{"KommentarGeloescht", "x<!--a\r\nb-->y", true, true, "&#120;\r\n&#121;"},
        THtmlFall{"KommentarGeloeschtVerbunden", "x<!--a\r\nb-->y", false, true, "&#120; &#121;"},
        THtmlFall{"SkriptGross", "<SCRIPT>var a;</SCRIPT>b", true, false,
                  "<SCRIPT>var a;</SCRIPT>&#98;"},
        THtmlFall{"SkriptBehaeltZeilen", "a\r\n<script>\r\nx\r\n</script>\r\nb", false, false,
                  "&#97; <script>\r\nx\r\n</script>\r\n&#98;"},
        THtmlFall{"SkriptBlockkommentar",
                  "<script>\r\nx = 1; /* eins\r\nzwei */ y = 2;\r\n</script>", true, true,
                  "<script>\r\nx = 1; \r\n y = 2;\r\n</script>"},
        THtmlFall{"Stil", "<style>p { color: red } /* c */</style>x", true, false,
                  "<style>p { color: red } /* c */</style>&#120;"},
        THtmlFall{"StilKommentarGeloescht", "<style>p { color: red } /* c */</style>x", true, true,
                  "<style>p { color: red } </style>&#120;"},
        THtmlFall{"NurKommentarzeile", "<b>fett</b>\r\n<!-- nur Kommentar -->\r\n<i>x</i>", true,
                  true, "<b>&#102;&#101;&#116;&#116;</b>\r\n<i>&#120;</i>"},
        THtmlFall{"NurKommentarzeileVerbunden", "<b>fett</b>\r\n<!-- nur Kommentar -->\r\n<i>x</i>",
                  false, true, "<b>&#102;&#101;&#116;&#116;</b>  <i>&#120;</i>"},
        THtmlFall{"ZeilenkommentarVorEndTag", "<script>f(); // c </script> y\r\nz", false, false,
                  "<script>f(); // c </script> &#121;\r\n&#122;"},
        // "<!--" im Skript ist ein Zeilenkommentar, "//-->" bleibt.
        THtmlFall{"Versteckkommentar", "<script><!--\r\nf();\r\n//-->\r\n</script>", true, true,
                  "<script>\r\nf();\r\n//-->\r\n</script>"},
        THtmlFall{"ZeilenkommentarInZeichenkette", "<script>\r\nu = 'a//b'; v = 1;\r\n</script>",
                  true, true, "<script>\r\nu = 'a//b'; v = 1;\r\n</script>"},
        THtmlFall{"UndImTag", "<a href='x?a=1&b=2'>Link</a> und mehr", true, false,
                  "<a href='x?a=1&b=2'>Link</a> &#117;&#110;&#100; &#109;&#101;&#104;&#114;"},
        THtmlFall{"KleinerAlsImText", "a < b\r\nc > d e", true, false,
                  "&#97; < b\r\nc > &#100; &#101;"}));

// Randfälle, die die Regeln zwar festlegen, die Beispiele aber nicht zeigen.
INSTANTIATE_TEST_SUITE_P(
    Randfaelle, HtmlCodieren,
    testing::Values(
        THtmlFall{"Leer", "", true, false, ""}, THtmlFall{"NurUmbruch", "\r\n", true, false, ""},
        THtmlFall{"ZweiUmbrueche", "\r\n\r\n", true, false, " "},
        THtmlFall{"TabUndHoheBytes", "\t\x80\xFF"s, true, false, "&#9;&#128;&#255;"},
        THtmlFall{"NulIstZeilenende", "a\0b"s, true, false, "&#97;"},
        THtmlFall{"SkriptGemischt", "<Script>x</sCrIpT>y", true, false, "<Script>x</sCrIpT>&#121;"},
        THtmlFall{"KeinSkriptMitLeerzeichen", "< script>x", true, false, "< script>&#120;"},
        THtmlFall{"StilEndeZaehltMit", "<style>a</STYLE>b", true, false, "<style>a</STYLE>&#98;"},
        THtmlFall{"SkriptendeAmZeilenende", "<script>x</script>\r\ny", false, false,
                  "<script>x</script>\r\n&#121;"},
        THtmlFall{"StilBlockkommentarVerschachtelt", "<style>a/*b*/*c*/d</style>", true, true,
                  "<style>a*c*/d</style>"},
        THtmlFall{"ZeilenkommentarOhneUmbruchBleibt", "<script>x</script>\r\na", false, true,
                  "<script>x</script>\r\n&#97;"},
        THtmlFall{"OffenerZeilenkommentarAmZeilenende", "<script>a // b\r\nc</script>", false, true,
                  "<script>a \r\nc</script>"},
        THtmlFall{"KommentarImSkriptIstText", "<script>a<!--b-->c</script>", true, true,
                  "<script>a<!--b-->c</script>"}));

// Schlichte Tags und Referenzen im Fließtext nimmt der Codierer am Stück; hier
// die Grenzen dieses Wegs: Referenzen im Tag, die vor oder hinter dem ">"
// enden, "<" im Tag, Tags über das Zeilenende und Namen vorformatierten Texts.
INSTANTIATE_TEST_SUITE_P(
    TagsAmStueck, HtmlCodieren,
    testing::Values(
        THtmlFall{"TagsUndReferenzenImWechsel", "<b>x</b>&amp;<i>y</i>", true, false,
                  "<b>&#120;</b>&amp;<i>&#121;</i>"},
        THtmlFall{"ReferenzImTagEndetVorher", "<a href='x?a=1&amp;b=2'>L</a>", true, false,
                  "<a href='x?a=1&amp;b=2'>&#76;</a>"},
        THtmlFall{"ReferenzImTagEndetAmLeerzeichen", "<a title=\"x y\" href=\"a&b c\">L</a> m",
                  true, false, "<a title=\"x y\" href=\"a&b c\">&#76;</a> &#109;"},
        THtmlFall{"OffeneReferenzImTag", "<x&y>z w", true, false, "<x&y>z &#119;"},
        THtmlFall{"KleinerImTag", "<a <b>x", true, false, "<a <b>&#120;"},
        THtmlFall{"OffeneReferenzEndetImNaechstenTag", "<a href=?a&b>c<i title=x>d</i>", true,
                  false, "<a href=?a&b>c<i title=x>&#100;</i>"},
        THtmlFall{"OffeneReferenzVorSkript", "<a href=?a&b><script>x=1</script>y z", true, false,
                  "<a href=?a&b><script>x=1</script>y &#122;"},
        THtmlFall{"OffeneReferenzVorPre", "<a href=?a&b><pre>x\r\ny</pre>", false, false,
                  "<a href=?a&b><pre>x&#10;&#121;</pre>"},
        THtmlFall{"TagUeberZeilen", "<div\r\nclass=y>x", true, false, "<div\r\nclass=y>&#120;"},
        THtmlFall{"OffeneReferenzBisZeilenende", "a &b\r\nc", true, false, "&#97; &b\r\n&#99;"},
        THtmlFall{"ReferenzVorTag", "&x<b>y z", true, false, "&x<b>y &#122;"},
        THtmlFall{"ReferenzImText", "<p>a&b;c</p>", true, false, "<p>&#97;&b;&#99;</p>"},
        THtmlFall{"VorformatGross", "<PRE class=x>a\r\nb</PRE>c\r\nd", false, false,
                  "<PRE class=x>&#97;&#10;&#98;</PRE>&#99; &#100;"},
        THtmlFall{"Textarea", "<textarea>a\r\nb</textarea>", false, false,
                  "<textarea>&#97;&#10;&#98;</textarea>"},
        THtmlFall{"KeinVorformat", "<preis>a\r\nb</preis>", false, false,
                  "<preis>&#97; &#98;</preis>"},
        THtmlFall{"UmlautHinterTag", "</td><td>\xE4</td>", true, false, "</td><td>&#228;</td>"},
        THtmlFall{"Kommentare", "a<!-->b<!-- x --!>c<!-- - -->d", true, false,
                  "&#97;<!-->&#98;<!-- x --!>&#99;<!-- - -->&#100;"},
        THtmlFall{"KommentareGeloescht", "a<!-->b<!-- x --!>c", true, true, "&#97;&#98;&#99;"},
        THtmlFall{"ReferenzImKommentarEndetDahinter", "<!-- a&b-->c d", true, false,
                  "<!-- a&b-->c &#100;"},
        // Im Kommentar beginnt kein Skript: hinter ihm ist Text.
        THtmlFall{"SkriptImKommentarBeginntNicht", "<!-- <script> -->a</script>b", true, false,
                  "<!-- <script> -->&#97;</script>&#98;"}));

// Im Wert eines Attributs in Anführungszeichen beendet ">" das Tag nicht, und
// "<" beginnt dort nichts: kein Kommentar, kein Skript, kein Stil, kein Tag.
// Ein Anführungszeichen beginnt einen Wert nur hinter "=".
INSTANTIATE_TEST_SUITE_P(
    AttributWerte, HtmlCodieren,
    testing::Values(
        THtmlFall{"GroesserInWert", "<p title='a>b'>T</p>", true, false,
                  "<p title='a>b'>&#84;</p>"},
        THtmlFall{"KommentarInWert", "<p title=\"<!--\">x</p>-->z", true, true,
                  "<p title=\"<!--\">&#120;</p>&#45;&#45;&#62;&#122;"},
        THtmlFall{"SkriptUndStilInWert", "<p a=\">\" b=\"<style>\" c='<script>'>x</p>//y", true,
                  false, "<p a=\">\" b=\"<style>\" c='<script>'>&#120;</p>&#47;&#47;&#121;"},
        THtmlFall{"WertUeberZeilen", "<p title=\"a\r\n>b\">T</p>", true, false,
                  "<p title=\"a\r\n>b\">&#84;</p>"},
        // Länger als ein Vektor, über das Zeilenende hinaus.
        THtmlFall{"LangerWertUeberZeilen",
                  "<p title=\"0123456789abcdefghij\r\n<!--klmnopqrstuvwxyz>\">T</p>", true, false,
                  "<p title=\"0123456789abcdefghij\r\n<!--klmnopqrstuvwxyz>\">&#84;</p>"},
        THtmlFall{"TagImNamen", "<a b<script>c</a>", true, false, "<a b<script>&#99;</a>"},
        THtmlFall{"AnfuehrungImNamen", "<a ='x>\">y", true, false, "<a ='x>&#34;&#62;&#121;"},
        THtmlFall{"RcdataStartTag", "<textarea placeholder=\"a>b\">T</textarea>U", true, false,
                  "<textarea placeholder=\"a>b\">&#84;</textarea>&#85;"},
        THtmlFall{"EndTagMitWert", "</p title=\"<!--\">x", true, false,
                  "</p title=\"<!--\">&#120;"}));

// Auch im Code von Skripten, den der Scanner am Stück liest, öffnet "&" eine
// Referenz bis ";" oder Leerzeichen, im Code wie in Literalen; eine offene
// reicht über das End-Tag.
INSTANTIATE_TEST_SUITE_P(
    CodeAmStueck, HtmlCodieren,
    testing::Values(THtmlFall{"ReferenzImCode", "<script>a&&b</script>x y", true, false,
                              "<script>a&&b</script>x &#121;"},
                    THtmlFall{"ReferenzImCodeEndet", "<script>a&&b;c</script>x", true, false,
                              "<script>a&&b;c</script>&#120;"},
                    THtmlFall{"ReferenzInZeichenkette", "<script>s='&b'</script>x y", true, false,
                              "<script>s='&b'</script>x &#121;"},
                    THtmlFall{"ReferenzInAusdruck", "<script>s='a;'+/x&y/</script>x y", true, false,
                              "<script>s='a;'+/x&y/</script>x &#121;"}));

// Beim Löschen von Kommentaren endet ein Zeilenkommentar vor einem "</script>"
// derselben Zeile; das Skript bleibt geschlossen und der Text dahinter Text.
INSTANTIATE_TEST_SUITE_P(
    ZeilenkommentarVorEndTag, HtmlCodieren,
    testing::Values(THtmlFall{"Klein", "<script>f(); // c </script> y\r\nz", false, true,
                              "<script>f(); </script> &#121; &#122;"},
                    THtmlFall{"Gross", "<script>f(); // c </SCRIPT>y", true, true,
                              "<script>f(); </SCRIPT>&#121;"},
                    THtmlFall{"OhneLoeschenUnveraendert", "<script>f(); // c </script>y", true,
                              false, "<script>f(); // c </script>&#121;"}));

TEST(ZeichenAlsEntity, Formen) {
    // The blank is the one value here that doesn't turn into a reference, which is why "Hallo
    // Welt" keeps a real blank between its two encoded words.
    EXPECT_EQ(ZeichenAlsEntity(' '), " ");
    EXPECT_EQ(ZeichenAlsEntity('A'), "&#65;");
    // 228 is 0xE4, the "ä" of Latin-1. Passed as a number it stays positive; as a char it would be
    // -28 where char is signed.
    EXPECT_EQ(ZeichenAlsEntity(228), "&#228;");
    // A tab is encoded although it is white space too, and the reference has no leading zeros.
    EXPECT_EQ(ZeichenAlsEntity('\t'), "&#9;");
    // Taken alone, zero has a reference like other values. Within a page a NUL ends the line
    // instead: the case "NulIstZeilenende" expects nothing after the &#97;.
    EXPECT_EQ(ZeichenAlsEntity(0), "&#0;");
}

// The cases from the tables run under names with a prefix, such as Beispiele/HtmlCodieren, so this
// plain test can use the same suite name without a clash. There is no time limit in it: a scanner
// that searched the rest of the line again for every "//" would read some 14 million bytes here
// and be slow, but would still pass.
TEST(HtmlCodieren, LangeZeileMitVielenZeilenkommentaren) {
    // Ein "//" hinter dem noch "-->" folgt, ist kein Zeilenkommentar; auch dann
    // nicht, wenn es auf einer sehr langen Zeile viele davon gibt.
    std::string zeile = "<script>";
    // Each piece has 7 bytes, so the line grows by 14,000 bytes and contains 2000 places where a
    // line comment might be seen.
    for (int i = 0; i < 2000; ++i)
        zeile += "s='//';";
    // The only "-->" of the line stands at its very end, as far as possible from the first "//".
    zeile += "//-->";
    TCodierOptionen o;
    // Deletion has to be on for a mistake to show: a "//" taken for a comment would cut off the
    // line behind it, while without deletion it would simply be copied.
    o.KommentareLoeschen = true;
    // The script is never closed, so the input counts as code up to its end and comes back
    // unchanged.
    EXPECT_EQ(HTMLCodieren(zeile, o), zeile);
}

} // namespace
