/*
 * Checks byte for byte the script that JavaScriptCodierenVer2 writes for a page. That script fills
 * a character table y in the browser and hands a list of its elements to document.write. The tests
 * spell out the element list, wrap it with Skript() and append NoscriptHinweis(), so a change to
 * the fixed script text must be repeated in Beginn and Schluss. The cases cover the split at the
 * body tag, long lists, Windows-1252 and UTF-8; the last test checks that SeiteCodieren picks the
 * encoder by mode.
 */
#include "codierung/javascript.h"
#include "codierung/javascript2.h"
#include "codierung/seite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The loop stops at z < 255, so y holds elements 0 to 254. The trailing blanks and CRLFs count
// too, because the comparison is exact.
const std::string Beginn = "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
                           "y = new Array(255); \r\n"
                           "var z = 0; \r\n"
                           "while (z < 255){\r\n"
                           "y[z] = String.fromCharCode(z); \r\n"
                           "z++;\r\n"
                           "} \r\n"
                           "document.write(";
const std::string Schluss = ");//-->\r\n</script>";

std::string Skript(const std::string& liste) {
    return Beginn + liste + Schluss;
}

struct TArrayFall {
    const char* name;
    std::string eingabe;
    std::string skripte;
};

void PrintTo(const TArrayFall& f, std::ostream* os) {
    *os << f.name;
}

// gtest runs the parameterised cases as "Beispiele/ArrayCodieren", so the plain TESTs below can
// share the name without a fixture clash.
class ArrayCodieren : public testing::TestWithParam<TArrayFall> {};

TEST_P(ArrayCodieren, ByteGenau) {
    // The notice is expected once at the very end, even where a page yields two scripts.
    EXPECT_EQ(JavaScriptCodierenVer2(GetParam().eingabe), GetParam().skripte + NoscriptHinweis());
}

// Text before a body tag gets its own script, but a body tag at the very start gives no empty one
// before it. Empty input still gives a script with an empty list. After a doctype a plain CRLF is
// expected, and the input's own line break appears again as y[13],y[10].
INSTANTIATE_TEST_SUITE_P(
    Beispiele, ArrayCodieren,
    testing::Values(
        TArrayFall{"Fett", "<b>Hi", Skript("y[60],y[98],y[62],y[72],y[105]")},
        TArrayFall{"KopfUndRumpf", "ab<Body>c",
                   Skript("y[97],y[98]") + Skript("y[60],y[66],y[111],y[100],y[121],y[62],y[99]")},
        TArrayFall{"BodyVorn", "<BODY>x", Skript("y[60],y[66],y[79],y[68],y[89],y[62],y[120]")},
        TArrayFall{"Zeilen", "Hallo\r\nWelt",
                   Skript("y[72],y[97],y[108],y[108],y[111],y[13],y[10],y[87],y[101],y[108],y["
                          "116]")},
        TArrayFall{"Leer", "", Skript("")},
        TArrayFall{"Kommentar", "a<!-- b -->c", Skript("y[97],y[99]")},
        TArrayFall{"Doctype", "<!DOCTYPE html>\r\n<b>",
                   "<!DOCTYPE html>\r\n" + Skript("y[13],y[10],y[60],y[98],y[62]")},
        // Element 255 füllt die Tabelle nicht; "ÿ" käme als "undefined" heraus.
        TArrayFall{"Byte255", "\xFF", Skript("\"\\u00FF\"")},
        TArrayFall{"Byte254", "\xFE", Skript("y[254]")}));

TEST(ArrayCodieren, LangeListenAufMehrereAufrufe) {
    // Chromium nimmt höchstens 65525 Argumente je Aufruf.
    const std::string text(40000, 'a');
    const std::string ergebnis = JavaScriptCodierenVer2(text);
    std::size_t aufrufe = 0;
    // ++p steps past the current hit; without it find would return the same position forever.
    for (std::size_t p = 0; (p = ergebnis.find("document.write(", p)) != std::string::npos; ++p)
        ++aufrufe;
    // 40000 elements are 16384 + 16384 + 7232, hence three calls within one script.
    EXPECT_EQ(aufrufe, 3u);
    std::string liste;
    for (int i = 0; i < 40000; ++i) {
        // A new call opens at i = 16384 and i = 32768. Skript() supplies the first opening and the
        // last closing bracket.
        if (i > 0) liste += (i % 16384 == 0) ? ");document.write(" : ",";
        liste += "y[97]";
    }
    EXPECT_EQ(ergebnis, Skript(liste) + NoscriptHinweis());
}

// Mit UTF-8 ist ein Element ein Zeichen aus einem bis vier Bytes; jeder Aufruf
// hat trotzdem genau 16384 Elemente, auch wo ein Zeichen an der Grenze steht.
TEST(ArrayCodieren, LangeListenMitUtf8) {
    const std::string zeichen[] = {"a", "\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"};
    const std::string elemente[] = {"y[97]", "y[228]", "\"\\u20AC\"", "\"\\uD83D\\uDE00\""};
    std::string text;
    std::string liste;
    // 16383 % 7 is 3, so the first call ends with the four-byte emoji; 32768 % 7 is 1, so the
    // third starts with "ä".
    for (int i = 0; i < 40000; ++i) {
        // Ein Muster, dessen Länge 16384 nicht teilt.
        const int art = i % 7 < 4 ? i % 7 : 0;
        text += zeichen[art];
        if (i > 0) liste += (i % 16384 == 0) ? ");document.write(" : ",";
        liste += elemente[art];
    }
    EXPECT_EQ(JavaScriptCodierenVer2(text, zsUTF8), Skript(liste) + NoscriptHinweis());
}

TEST(ArrayCodieren, BeginnHat171Bytes) {
    EXPECT_EQ(Beginn.size(), 171u);
}

// Belegte Windows-1252-Bytes 0x80 bis 0x9F ergeben ihr Zeichen, die fünf
// undefinierten bleiben Tabellenelemente.
TEST(ArrayCodieren, Windows1252Typografie) {
    const char* erwartet[32] = {
        "\"\\u20AC\"", "y[129]",      "\"\\u201A\"", "\"\\u0192\"", "\"\\u201E\"", "\"\\u2026\"",
        "\"\\u2020\"", "\"\\u2021\"", "\"\\u02C6\"", "\"\\u2030\"", "\"\\u0160\"", "\"\\u2039\"",
        "\"\\u0152\"", "y[141]",      "\"\\u017D\"", "y[143]",      "y[144]",      "\"\\u2018\"",
        "\"\\u2019\"", "\"\\u201C\"", "\"\\u201D\"", "\"\\u2022\"", "\"\\u2013\"", "\"\\u2014\"",
        "\"\\u02DC\"", "\"\\u2122\"", "\"\\u0161\"", "\"\\u203A\"", "\"\\u0153\"", "y[157]",
        "\"\\u017E\"", "\"\\u0178\""};
    for (int c = 0x80; c <= 0x9F; ++c) {
        EXPECT_EQ(JavaScriptCodierenVer2(std::string(1, static_cast<char>(c))),
                  Skript(erwartet[c - 0x80]) + NoscriptHinweis())
            << "Byte " << c;
    }
    // The literal is split because "\x80a" would be read as one longer hex escape.
    EXPECT_EQ(JavaScriptCodierenVer2("\x80"
                                     "a\xE4"),
              Skript("\"\\u20AC\",y[97],y[228]") + NoscriptHinweis());
}

TEST(ArrayCodieren, Utf8) {
    // ä (228) aus der Tabelle, €, 日 und 😀 als Zeichenketten, BOM bleibt vorn.
    EXPECT_EQ(
        JavaScriptCodierenVer2("\xEF\xBB\xBF\xC3\xA4\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80"),
        "\xEF\xBB\xBF" + Skript("y[228],\"\\u20AC\",\"\\u65E5\",\"\\uD83D\\uDE00\"") +
            NoscriptHinweis());
}

TEST(ArrayCodieren, Utf8ZeichenBis255) {
    for (unsigned cp = 0x80; cp <= 0xFF; ++cp) {
        // Two-byte UTF-8 by hand: 228 (0xE4) gives 0xC0 | 3 = 0xC3 and 0x80 | 0x24 = 0xA4. Unlike
        // the Windows-1252 bytes above, code points 128 to 159 stay table elements here.
        const std::string eingabe = {'a', static_cast<char>(0xC0 | cp >> 6),
                                     static_cast<char>(0x80 | (cp & 0x3F)), 'b'};
        // 255 füllt die Tabelle nicht.
        const std::string element = cp <= 254 ? "y[" + std::to_string(cp) + "]" : "\"\\u00FF\"";
        EXPECT_EQ(JavaScriptCodierenVer2(eingabe, zsUTF8),
                  Skript("y[97]," + element + ",y[98]") + NoscriptHinweis())
            << cp;
    }
}

TEST(SeiteCodieren, VerteiltNachModus) {
    TCodierOptionen o;
    o.WieOft = 1;
    o.ZeilenumbruchBleibt = false;
    const std::string text = "<p>a\r\nb</p>";
    o.Codierung = cdJavaScript;
    EXPECT_EQ(SeiteCodieren(text, o), JavaScriptCodieren(text, o));
    o.Codierung = cdHTML;
    // With ZeilenumbruchBleibt off, the CRLF between the letters is expected as one plain space.
    EXPECT_EQ(SeiteCodieren(text, o), "<p>&#97; &#98;</p>");
    o.Codierung = cdJavaScriptVer2;
    // WieOft und die Optionen der HTML-Codierung spielen keine Rolle.
    EXPECT_EQ(SeiteCodieren(text, o), JavaScriptCodierenVer2(text));
    EXPECT_EQ(SeiteCodieren("", o), Skript("") + NoscriptHinweis());
}

} // namespace
