/*
 * Checks the line model: text is cut into lines, joined again with CRLF, normalised in place, or
 * walked line by line through a callback. Handwritten tables fix the rules, and a slow
 * byte-by-byte splitter serves as reference for the walker, on every short text over four
 * characters and on long random ones. Splitting followed by joining is in turn the yardstick for
 * normalising in place. The remaining tests cover small helpers for lower case, comparison at a
 * position and searching. Texts with a NUL carry the suffix s, since a plain literal would end at
 * that byte.
 */
#include "codierung/intern.h"
#include "codierung/textmodell.h"

#include <gtest/gtest.h>

#include <random>

using namespace std::string_literals;

namespace {

struct TZerlegFall {
    std::string text;
    TZeilenliste zeilen;
};

class Zerlegen : public testing::TestWithParam<TZerlegFall> {};

// CR, LF and CRLF each end one line, whereas LF CR counts as two breaks. A break at the very end
// opens no further line, and a NUL ends the text. In "a\r\r\nb" the first CR ends "a", the pair CR
// LF ends an empty line, and "b" remains.
TEST_P(Zerlegen, NachDenZeilenregeln) {
    EXPECT_EQ(TextInZeilen(GetParam().text), GetParam().zeilen);
}

INSTANTIATE_TEST_SUITE_P(
    Zeilenregeln, Zerlegen,
    testing::Values(TZerlegFall{"a\r\nb", {"a", "b"}}, TZerlegFall{"a\rb\nc", {"a", "b", "c"}},
                    TZerlegFall{"a\n\rb", {"a", "", "b"}}, TZerlegFall{"a\r\n", {"a"}},
                    TZerlegFall{"\r\n", {""}}, TZerlegFall{"\r\n\r\n", {"", ""}},
                    TZerlegFall{"", {}}, TZerlegFall{"a\0b\r\nc"s, {"a"}},
                    TZerlegFall{"\0abc"s, {}}, TZerlegFall{"a\r\r\nb", {"a", "", "b"}},
                    TZerlegFall{"x", {"x"}}, TZerlegFall{"a\n\nb\n", {"a", "", "b"}}));

// The last line gets its CRLF too. That keeps an empty list ("") apart from a list with one empty
// line ("\r\n").
TEST(Zusammenfuegen, JedeZeileMitCRLF) {
    EXPECT_EQ(ZeilenAlsText({"a", "b"}), "a\r\nb\r\n");
    EXPECT_EQ(ZeilenAlsText({}), "");
    EXPECT_EQ(ZeilenAlsText({""}), "\r\n");
}

// From list to text and back nothing is lost as long as no line contains CR, LF or NUL. The other
// direction unifies: every break becomes CRLF, and an unterminated last line gains one.
TEST(Zusammenfuegen, ZerlegenUndZusammenfuegenSindUmkehrbar) {
    const TZeilenliste zeilen{"<p>", "", "Text mit \xE4", "</p>"};
    EXPECT_EQ(TextInZeilen(ZeilenAlsText(zeilen)), zeilen);
    EXPECT_EQ(ZeilenAlsText(TextInZeilen("a\nb\rc")), "a\r\nb\r\nc\r\n");
}

// The result can be longer than the input, as with "x\n\n", which grows from three bytes to five,
// or shorter, as with "a\r\0\nb", where the NUL cuts off the rest and "a\r\n" is left.
TEST(ZeilenNormalisieren, WieZerlegenUndZusammenfuegen) {
    for (const std::string& text : {""s,
                                    "a"s,
                                    "a\r\nb"s,
                                    "a\rb\nc"s,
                                    "a\n\rb"s,
                                    "a\r\n"s,
                                    "\r\n"s,
                                    "\r\n\r\n"s,
                                    "\n"s,
                                    "\r"s,
                                    "ende\r"s,
                                    "x\n\n"s,
                                    "a\r\r\nb"s,
                                    "a\0b\r\nc"s,
                                    "\0abc"s,
                                    "a\r\0\nb"s,
                                    "\r\na\r\nb"s,
                                    "a\r\nb\r"s,
                                    "a\r\nb\n"s,
                                    "a\r\n\nb\r\n"s,
                                    "a\r\nb\r\n\0"s}) {
        std::string vorOrt = text;
        ZeilenNormalisieren(vorOrt);
        EXPECT_EQ(vorOrt, ZeilenAlsText(TextInZeilen(text))) << testing::PrintToString(text);
    }
}

// Die Zeilenregeln Byte für Byte, unabhängig vom schnellen Gänger, der sie
// blockweise umsetzt: beide teilen jeden kurzen Text gleich.
TZeilenliste ZeilenNachDenRegeln(std::string_view text) {
    TZeilenliste zeilen;
    std::size_t p = 0;
    // A NUL in the middle of a line still yields the part before it: for "a\0b" the line "a" is
    // added, then p stands on the NUL and the loop ends.
    while (p < text.size() && text[p] != '\0') {
        std::size_t z = p;
        while (z < text.size() && text[z] != '\r' && text[z] != '\n' && text[z] != '\0')
            ++z;
        zeilen.emplace_back(text.substr(p, z - p));
        p = z;
        // The order of the two checks makes CR LF a single break. With LF CR only the LF is
        // consumed, and the next pass finds an empty line before the CR.
        if (p < text.size() && text[p] == '\r') ++p;
        if (p < text.size() && text[p] == '\n') ++p;
    }
    return zeilen;
}

TEST(ZeilenDurchgehen, WieDieRegeln) {
    constexpr char zeichen[] = {'a', '\r', '\n', '\0'};
    // Lengths 0 to 6 over four characters give 5461 texts.
    for (int n = 0; n <= 6; ++n) {
        int anzahl = 1;
        for (int i = 0; i < n; ++i)
            anzahl *= 4;
        // The digits of nummer in base 4, lowest first, select the characters. For n = 3 and
        // nummer = 6 they are 2, 1, 0, which gives "\n\ra".
        for (int nummer = 0; nummer < anzahl; ++nummer) {
            std::string text;
            for (int rest = nummer, i = 0; i < n; ++i, rest /= 4)
                text += zeichen[rest % 4];
            TZeilenliste zeilen;
            ZeilenDurchgehen(text, [&](std::string_view z) { zeilen.emplace_back(z); });
            ASSERT_EQ(zeilen, ZeilenNachDenRegeln(text)) << testing::PrintToString(text);
            ASSERT_EQ(TextInZeilen(text), zeilen) << testing::PrintToString(text);
        }
    }
}

// Lange Zeilen: über die Vektorschritte und die ersten 256 Bytes hinaus, mit
// jeder Art Umbruch, auch LF CR und CRs weit vor dem nächsten LF.
TEST(ZeilenDurchgehen, LangeZeilenWieDieRegeln) {
    std::mt19937 zufall(3);
    const std::string_view umbrueche[] = {"\r\n", "\n", "\r", "\n\r", ""};
    for (int runde = 0; runde < 40; ++runde) {
        std::string text;
        while (text.size() < 4000) {
            // Even rounds append runs of up to 599 characters, odd rounds up to 39. The empty
            // entry among the breaks joins neighbouring runs into still longer lines.
            text.append(zufall() % (runde % 2 == 0 ? 600 : 40), 'x');
            text += umbrueche[zufall() % 5];
        }
        // Every tenth round overwrites a random byte with NUL, so the walk has to stop somewhere
        // inside the text.
        if (runde % 10 == 9) text[zufall() % text.size()] = '\0';
        TZeilenliste zeilen;
        ZeilenDurchgehen(text, [&](std::string_view z) { zeilen.emplace_back(z); });
        ASSERT_EQ(zeilen, ZeilenNachDenRegeln(text)) << "Runde " << runde;
    }
}

TEST(KleinASCII, NurAbisZ) {
    std::string alle;
    for (int c = 0; c < 256; ++c)
        alle += static_cast<char>(c);
    const std::string klein = KleinASCII(alle);
    ASSERT_EQ(klein.size(), 256u);
    for (int c = 0; c < 256; ++c) {
        const int erwartet = (c >= 'A' && c <= 'Z') ? c + 32 : c;
        // The cast is needed where char is signed: bytes from 128 on would otherwise compare as
        // negative numbers.
        EXPECT_EQ(static_cast<unsigned char>(klein[c]), erwartet) << "Byte " << c;
    }
}

// The pattern has to fit completely: from position 2 "12345678" has six characters left, too few
// for nine. A position at or behind the end gives false instead of reading past the text.
TEST(TeilIst, VergleichtAnDerPosition) {
    EXPECT_TRUE(TeilIst("<SCRIPT language", 0, "<script", true));
    EXPECT_FALSE(TeilIst("<SCRIPT language", 0, "<script", false));
    EXPECT_FALSE(TeilIst("12345678", 2, "345678xyz", false));
    EXPECT_FALSE(TeilIst("abc", 3, "x", false));
    EXPECT_FALSE(TeilIst("abc", 9, "a", false));
    EXPECT_TRUE(TeilIst("abc", 2, "c", false));
    // Umlaute werden nicht gefaltet.
    EXPECT_FALSE(TeilIst("\xC4", 0, "\xE4", true));
}

// A match must lie wholly behind the start: from position 1 only "-> x" is left of "--> x".
TEST(RestEnthaelt, AbDerPositionBisZeilenende) {
    EXPECT_TRUE(RestEnthaelt("x //-->", 0, "-->"));
    EXPECT_FALSE(RestEnthaelt("--> x", 1, "-->"));
    EXPECT_TRUE(RestEnthaelt("--> x", 0, "-->"));
}

// Wie rfind, auch bei überlappenden Kandidaten und am Rand.
TEST(LetztesVorkommen, WieRfind) {
    // In "--->" the match starts at 1, in "-->-->" the last one at 3. Texts without a match must
    // give npos, as rfind does.
    for (const std::string_view text :
         {"", "-", "->", "-->", "--->", "x-->y-->z", "-->-->", "->->", "- ->", ">>>", "a--b>-->"})
        EXPECT_EQ(intern::LetztesVorkommen(text, "-->"), text.rfind("-->")) << text;
}

} // namespace
