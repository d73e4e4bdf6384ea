/*
 * Checks the JavaScript encoding, which turns a page into scripts that write it back with
 * document.write(unescape("...")), followed by a hint for browsers without JavaScript. Skript()
 * builds the expected frame around an escaped text and Codiert() runs the encoder; the encoding
 * tests compare the two byte by byte, with the hint appended. Small helpers such as the hint, the
 * hex form and the split at the body are checked on their own first. Random texts are then
 * measured against a slow but simple escaper kept here, and the last test looks at the prepared
 * page behind the scripts.
 */
#include "codierung/einstellungen.h"
#include "codierung/javascript.h"
#include "codierung/skriptseite.h"
#include "codierung/zeichensatz.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// In a script "<!--" starts a comment that runs to the end of the line. The \r\n behind it is
// therefore needed: without it document.write would belong to the comment and nothing would be
// written.
const std::string Anfang =
    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\ndocument.write(unescape(\"";
// The "//" hides the "-->" from the script, and the \r\n ends that comment before the closing tag.
const std::string Ende = "\"));//-->\r\n</script>";

// Expects s already escaped; a raw quotation mark in it would end the string inside unescape.
std::string Skript(const std::string& s) {
    return Anfang + s + Ende;
}

// Calls JavaScriptCodieren directly and sets only the counter and the character set. With
// zsAutomatisch the encoder has to find out the character set from the text itself.
std::string Codiert(const std::string& text, int wieOft, TZeichensatz zeichensatz = zsAutomatisch) {
    TCodierOptionen o;
    o.WieOft = wieOft;
    o.Zeichensatz = zeichensatz;
    return JavaScriptCodieren(text, o);
}

// Der Hinweis mit einer Homepage, wie ihn das Programm vor der Einstellung
// des Links schrieb: mit einer Adresse bleibt er Byte für Byte derselbe.
const std::string HinweisBisher =
    "<noscript>Auf dieser Seite wurde der Quelltext mit <a "
    "href=\"https://seitenmantel.example.org/\">Seitenmantel</a> versteckt.<br> Bitte aktivieren "
    "Sie JavaScript, um sich die Seite anzusehen.<br> Vielen Dank f&uuml;r Ihr "
    "Verst&auml;ndnis!</noscript>";

TEST(NoscriptHinweis, AufbauUndLaenge) {
    const std::string h = NoscriptHinweis("https://seitenmantel.example.org/");
    EXPECT_EQ(h, HinweisBisher);
    // "für" steht als "f&uuml;r" darin: der Hinweis ist reines ASCII.
    EXPECT_TRUE(std::all_of(h.begin(), h.end(), [](char c) { return c > 0; }));
    // Guards the two constants of this file, not the encoder. Together they add 85 + 20 = 105
    // bytes per script, so a page split into head and body carries 210 bytes of frame.
    EXPECT_EQ(Anfang.size(), 85u);
    EXPECT_EQ(Ende.size(), 20u);
}

// Ohne Adresse kein Link, sonst derselbe Text.
TEST(NoscriptHinweis, OhneAdresseOhneLink) {
    EXPECT_EQ(NoscriptHinweis(""),
              "<noscript>Auf dieser Seite wurde der Quelltext mit Seitenmantel versteckt.<br> "
              "Bitte aktivieren Sie JavaScript, um sich die Seite anzusehen.<br> Vielen Dank "
              "f&uuml;r Ihr Verst&auml;ndnis!</noscript>");
}

// Die Vorgabe folgt der Einstellung beim Bauen; testen.sh baut einmal ohne
// und einmal mit Homepage.
TEST(NoscriptHinweis, VorgabeIstDieHomepage) {
    EXPECT_EQ(NoscriptHinweis(), NoscriptHinweis(HomepageURL));
    // The link starts at offset 51: "<noscript>" has 10 characters and the words up to and
    // including "mit " have 41. Rewording the start of the hint changes this number.
    EXPECT_EQ(NoscriptHinweis().find("<a "), HomepageURL.empty() ? std::string::npos : 51u);
    TCodierOptionen o;
    // Untouched options give the default hint; a link set in them replaces the homepage, as the
    // next lines show.
    EXPECT_EQ(NoscriptHinweis(o), NoscriptHinweis());
    o.HinweisLink = "https://eigene.de/";
    EXPECT_EQ(NoscriptHinweis(o), NoscriptHinweis("https://eigene.de/"));
}

// Ein Anführungszeichen beendete das Attribut, ein "&" begänne eine Referenz.
TEST(NoscriptHinweis, AdresseAlsAttributwert) {
    const std::string h = NoscriptHinweis("https://a.de/?x=\"1\"&y=<2>");
    // Only the quotation mark and "&" are replaced. "<" and ">" have no meaning inside a quoted
    // attribute value and stay as they are.
    EXPECT_NE(h.find("<a href=\"https://a.de/?x=&quot;1&quot;&amp;y=<2>\">Seitenmantel</a>"),
              std::string::npos)
        << h;
}

// unescape takes exactly two digits after "%", so small values need the leading zero: 10 is %0A.
// 252 is 15 * 16 + 12 and gives %FC.
TEST(ZeichenAlsHex, ZweiGrosseZiffern) {
    EXPECT_EQ(ZeichenAlsHex(10), "%0A");
    EXPECT_EQ(ZeichenAlsHex(32), "%20");
    EXPECT_EQ(ZeichenAlsHex(60), "%3C");
    EXPECT_EQ(ZeichenAlsHex(252), "%FC");
    EXPECT_EQ(ZeichenAlsHex(0), "%00");
}

TEST(AmBodyTeilen, ErstesBodyInJederSchreibweise) {
    using P = std::pair<std::string_view, std::string_view>;
    // The tag itself belongs to the second part, so joining both parts gives the input again.
    EXPECT_EQ(AmBodyTeilen("ab<Body>c"), P("ab", "<Body>c"));
    EXPECT_EQ(AmBodyTeilen("<BODY>x"), P("", "<BODY>x"));
    // Without a body the first part is empty and the whole text is the second, not the other way
    // round.
    EXPECT_EQ(AmBodyTeilen("kein Rumpf"), P("", "kein Rumpf"));
    // The first hit decides: the split comes at index 1, before "<bodyx", and the later "<body>"
    // stays inside the second part.
    EXPECT_EQ(AmBodyTeilen("x<bodyx<body>"), P("x", "<bodyx<body>"));
    EXPECT_EQ(AmBodyTeilen(""), P("", ""));
}

struct TJsFall {
    const char* name;
    std::string eingabe;
    // 0 escapes just the characters that are neither ASCII letters nor digits; n also escapes
    // every nth letter or digit, and the sign is ignored. For "<p>Hallo</p>" and 2 the count runs
    // over p, H, a, l, l, o, p, so H, the first l and o become %48, %6C and %6F.
    int wieOft;
    // May start with a doctype or a meta tag, which stand unescaped before the first script.
    std::string skripte; // ohne Hinweis
};

void PrintTo(const TJsFall& f, std::ostream* os) {
    *os << f.name;
}

class JsCodieren : public testing::TestWithParam<TJsFall> {};

TEST_P(JsCodieren, ByteGenau) {
    const auto& f = GetParam();
    // The hint is expected once at the end, however many scripts come before it.
    EXPECT_EQ(Codiert(f.eingabe, f.wieOft), f.skripte + NoscriptHinweis());
}

// Without a doctype, an empty head gets no script: in "KommentarVorBody" the comment is deleted,
// the break behind it goes too, and one script remains. An empty page still yields one script with
// an empty string. INT32_MIN has no positive counterpart in int, yet has to work as a counter; its
// magnitude of 2147483648 is out of reach for two letters, so "ab" stays plain.
INSTANTIATE_TEST_SUITE_P(
    Beispiele, JsCodieren,
    testing::Values(
        TJsFall{"N0", "<p>Hallo</p>", 0, Skript("%3Cp%3EHallo%3C%2Fp%3E")},
        TJsFall{"N2", "<p>Hallo</p>", 2, Skript("%3Cp%3E%48a%6Cl%6F%3C%2Fp%3E")},
        TJsFall{"N3", "<p>Hallo</p>", 3, Skript("%3Cp%3EH%61ll%6F%3C%2Fp%3E")},
        TJsFall{"N1", "<p>Hallo</p>", 1, Skript("%3C%70%3E%48%61%6C%6C%6F%3C%2F%70%3E")},
        TJsFall{"NegativWieBetrag", "<p>Hallo</p>", -3, Skript("%3Cp%3EH%61ll%6F%3C%2Fp%3E")},
        TJsFall{"KopfUndRumpf", "<head><title>T1</title></head>\r\n<body>Ja 42</body>", 0,
                Skript("%3Chead%3E%3Ctitle%3ET1%3C%2Ftitle%3E%3C%2Fhead%3E%0D%0A") +
                    Skript("%3Cbody%3EJa%2042%3C%2Fbody%3E")},
        TJsFall{"KopfUndRumpfN2", "<head><title>T1</title></head>\r\n<body>Ja 42</body>", 2,
                Skript("%3Ch%65a%64%3E%3Ct%69t%6Ce%3E%541%3C%2F%74i%74l%65%3E%3C%2Fh%65a%64%3E%"
                       "0D%0A") +
                    Skript("%3Cb%6Fd%79%3EJ%61%204%32%3C%2Fb%6Fd%79%3E")},
        TJsFall{"BodyVorn", "<BODY>x</BODY>", 0, Skript("%3CBODY%3Ex%3C%2FBODY%3E")},
        TJsFall{"KommentarVorBody", "<!-- c -->\r\n<body>A</body>", 0,
                Skript("%3Cbody%3EA%3C%2Fbody%3E")},
        TJsFall{"Leerzeichen", "a b", 2, Skript("a%20%62")},
        TJsFall{"Umlaute",
                "Gr\xF6\xDF"
                "e",
                0, Skript("Gr%F6%DFe")},
        TJsFall{"Leer", "", 0, Skript("")}, TJsFall{"NurKommentar", "<!-- x -->", 0, Skript("")},
        TJsFall{"WieOftMinimum", "ab", INT32_MIN, Skript("ab")}));

// Eine führende Dokumenttyp-Deklaration bleibt vor den Skripten stehen.
INSTANTIATE_TEST_SUITE_P(
    Doctype, JsCodieren,
    testing::Values(
        TJsFall{"Klein", "<!doctype html><p>x</p>", 0,
                "<!doctype html>\r\n" + Skript("%3Cp%3Ex%3C%2Fp%3E")},
        TJsFall{"Gross", "<!DOCTYPE html>\r\n<p>x</p>", 0,
                "<!DOCTYPE html>\r\n" + Skript("%0D%0A%3Cp%3Ex%3C%2Fp%3E")},
        TJsFall{"Gemischt", "<!DocType html>x", 1, "<!DocType html>\r\n" + Skript("%78")},
        TJsFall{"LeerraumDavor", " \t\r\n\r\n<!doctype html>x", 0,
                "<!doctype html>\r\n" + Skript("x")},
        TJsFall{"NachKommentar", "<!-- alt -->\r\n<!DOCTYPE html>\r\n<body>x</body>", 0,
                "<!DOCTYPE html>\r\n" + Skript("%0D%0A") + Skript("%3Cbody%3Ex%3C%2Fbody%3E")},
        TJsFall{"UeberZeilen",
                "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"
                "  \"http://www.w3.org/TR/html4/strict.dtd\">\r\n<body>x",
                0,
                "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\"\r\n"
                "  \"http://www.w3.org/TR/html4/strict.dtd\">\r\n" +
                    Skript("%0D%0A") + Skript("%3Cbody%3Ex")},
        TJsFall{"NurDoctype", "<!doctype html>", 0, "<!doctype html>\r\n" + Skript("")},
        TJsFall{"DoctypeX", "<!doctypex>a", 0, "<!doctypex>\r\n" + Skript("a")},
        TJsFall{"TextDavor", "x<!doctype html>", 0, Skript("x%3C%21doctype%20html%3E")},
        TJsFall{"OhneSchluss", "<!doctype html", 0, Skript("%3C%21doctype%20html")},
        TJsFall{"ZaehlerBeginntNachDoctype", "<!doctype html>abc", 2,
                "<!doctype html>\r\n" + Skript("a%62c")},
        TJsFall{"XmlDeklarationDavor", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE html>x", 0,
                "<?xml version=\"1.0\"?>\r\n<!DOCTYPE html>\r\n" + Skript("x")},
        TJsFall{"XmlDeklarationOhneDoctype", "<?xml version=\"1.0\"?>x", 0,
                Skript("%3C%3Fxml%20version%3D%221%2E0%22%3F%3Ex")}));

// Ein deklarierter Zeichensatz steht vor den Skripten, denn ein geschriebenes
// meta-Tag käme zu spät.
INSTANTIATE_TEST_SUITE_P(
    Zeichensatzangabe, JsCodieren,
    testing::Values(
        TJsFall{"MitDoctype", "<!DOCTYPE html><head><meta charset=\"windows-1252\"></head><body>x",
                0,
                "<!DOCTYPE html>\r\n<meta charset=\"windows-1252\">\r\n" +
                    Skript("%3Chead%3E%3Cmeta%20charset%3D%22windows%2D1252%22%3E%3C%2Fhead%3E") +
                    Skript("%3Cbody%3Ex")},
        TJsFall{"HttpEquivOhneDoctype",
                "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=iso-8859-1\">", 0,
                "<meta charset=\"iso-8859-1\">\r\n" +
                    Skript("%3CMETA%20HTTP%2DEQUIV%3D%22Content%2DType%22%20CONTENT%3D%22text%"
                           "2Fhtml%3B%20charset%3Diso%2D8859%2D1%22%3E")},
        // Im Rumpf zählt eine Angabe in den ersten 1024 Bytes wie im Browser,
        // dahinter nicht.
        TJsFall{"ImRumpfInSicht", "<p>x</p><body><meta charset=latin1>", 0,
                "<meta charset=\"latin1\">\r\n" + Skript("%3Cp%3Ex%3C%2Fp%3E") +
                    Skript("%3Cbody%3E%3Cmeta%20charset%3Dlatin1%3E")},
        TJsFall{"ImRumpfAusserSicht",
                "<p>x</p><body>" + std::string(1100, 'y') + "<meta charset=latin1>", 0,
                Skript("%3Cp%3Ex%3C%2Fp%3E") + Skript("%3Cbody%3E" + std::string(1100, 'y') +
                                                      "%3Cmeta%20charset%3Dlatin1%3E")}));

// Die Bytes 0x80 bis 0x9F sind in Windows-1252 Zeichen; unescape("%80") gäbe
// aber U+0080. Belegte Bytes werden deshalb "%uXXXX" ihres Zeichens.
TEST(JsCodieren, Windows1252Typografie) {
    // Indexed by byte minus 0x80, so 0x85 is entry 5, "%u2026". The five bytes without a
    // character, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, keep their two-digit form.
    const char* erwartet[32] = {
        "%u20AC", "%81",    "%u201A", "%u0192", "%u201E", "%u2026", "%u2020", "%u2021",
        "%u02C6", "%u2030", "%u0160", "%u2039", "%u0152", "%8D",    "%u017D", "%8F",
        "%90",    "%u2018", "%u2019", "%u201C", "%u201D", "%u2022", "%u2013", "%u2014",
        "%u02DC", "%u2122", "%u0161", "%u203A", "%u0153", "%9D",    "%u017E", "%u0178"};
    for (int c = 0x80; c <= 0x9F; ++c) {
        const std::string eingabe(1, static_cast<char>(c));
        EXPECT_EQ(Codiert(eingabe, 0, zsWindows1252),
                  Skript(erwartet[c - 0x80]) + NoscriptHinweis())
            << "Byte " << c;
        // A single byte of this range isn't valid UTF-8, so automatic detection has to give the
        // same result as the fixed choice.
        EXPECT_EQ(Codiert(eingabe, 0, zsAutomatisch),
                  Skript(erwartet[c - 0x80]) + NoscriptHinweis())
            << "Byte " << c;
    }
}

TEST(JsCodieren, Windows1252GemischtZaehltKeineSonderzeichen) {
    // "€ 5 – Größe „x“": nur 5, G, r, e, x zählen; jedes zweite wird escapt.
    const std::string eingabe = "\x80 5 \x96 Gr\xF6\xDF"
                                "e \x84x\x93";
    // The count goes 5, G, r, e, x, so G and e are hit and become %47 and %65. The bytes 0xF6 and
    // 0xDF equal their code points and need no %u.
    EXPECT_EQ(Codiert(eingabe, 2),
              Skript("%u20AC%205%20%u2013%20%47r%F6%DF%65%20%u201Ex%u201C") + NoscriptHinweis());
}

// Escapes Byte für Byte, so einfach wie möglich: an ihnen misst sich der
// Codierer, der Bytes in Blöcken schreibt.
std::string EscapesByteFuerByte(const std::string& text, int wieOft, bool utf8) {
    // Widened before the sign is changed, because -INT32_MIN overflows an int.
    const std::int64_t betrag = wieOft < 0 ? -static_cast<std::int64_t>(wieOft) : wieOft;
    std::int64_t zaehler = 0;
    std::string s;
    // Writes one UTF-16 unit with four digits. Callers must keep e at 0xFFFF or below, since
    // unescape reads no more than four digits after "%u".
    const auto einheit = [&s](char32_t e) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%%u%04X", static_cast<unsigned>(e));
        s += hex;
    };
    // As plain char, bytes from 0x80 up would be negative where char is signed: the comparisons
    // with 0x80 would fail and isalnum would get values it isn't defined for.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const ende = p + text.size();
    while (p < ende) {
        const unsigned char c = *p;
        char32_t cp = 0;
        // Utf8Folge is asked only about high bytes in UTF-8 mode; a positive n is the length of a
        // valid sequence whose code point is then in cp. The counter isn't touched on this path.
        if (const int n = utf8 && c >= 0x80 ? Utf8Folge(p, ende, cp) : 0; n > 0) {
            if (cp > 0xFFFF) {
                // Beyond 0xFFFF two units are needed. For U+1F600 the rest is 0xF600; its upper
                // bits give 0xD83D and its lower ten bits 0xDE00.
                einheit(0xD800 + ((cp - 0x10000) >> 10));
                einheit(0xDC00 + ((cp - 0x10000) & 0x3FF));
            } else {
                einheit(cp);
            }
            p += n;
            continue;
        }
        if (utf8 && c >= 0x80) {
            einheit(0xFFFD);
            // One replacement character can stand for several bytes: E2 82 before an "x" gives a
            // single %uFFFD.
            p += Utf8Ersatzlaenge(p, ende);
            continue;
        }
        ++p;
        const bool bz = std::isalnum(c) && c < 0x80;
        // The order of the conditions matters, as the counter may advance only for letters and
        // digits and only when the magnitude isn't 0. On a hit it restarts, and the character
        // falls through to the hex form below.
        if (bz && betrag > 0 && ++zaehler == betrag)
            zaehler = 0;
        else if (bz) {
            s += static_cast<char>(c);
            continue;
        }
        // A code point of 0 means the byte has no character in Windows-1252; it then goes out as a
        // plain %XX.
        if (!utf8 && c >= 0x80 && c <= 0x9F && Windows1252Codepunkt(c) != 0)
            einheit(Windows1252Codepunkt(c));
        else
            s += ZeichenAlsHex(c);
    }
    return s;
}

// Lange Läufe von Buchstaben und Ziffern, Satzzeichen und hohe Bytes an jeder
// Stelle eines Blocks, mit jedem Zähler.
TEST(JsCodieren, WieByteFuerByte) {
    // Three valid sequences of two, three and four bytes, then a lone continuation byte and a lone
    // lead byte. Drawn one after the other, \xC3 and \x80 form a valid character again.
    const std::vector<std::string> utf8Stuecke = {"\xC3\xA4", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
                                                  "\x80", "\xC3"};
    // The fixed seed repeats the same texts on every run of a build, so a failure can be
    // reproduced.
    std::mt19937 zufall(15);
    for (int runde = 0; runde < 1500; ++runde) {
        const bool utf8 = runde % 2 == 1;
        // Since 8 is even, the index has the same parity as the round: 0, 2, 5 and 17 run with
        // Windows-1252, and 1, 3, 16 and -4 with UTF-8. Adding or removing an entry changes this
        // pairing.
        const int wieOft = std::vector<int>{0, 1, 2, 3, 5, 16, 17, -4}[runde % 8];
        std::string text;
        const std::size_t laenge = zufall() % 150;
        while (text.size() < laenge) {
            const auto wahl = zufall() % 4;
            // The characters to choose from contain no "<", so no tag, comment or body can arise.
            // The simple escaper relies on that, because it neither cleans nor splits the text.
            if (wahl == 0)
                text += std::string(zufall() % 40, static_cast<char>('a' + zufall() % 26));
            else if (wahl == 1)
                text += static_cast<char>(" .,;:!?-_/%'\"(){}=+*#"[zufall() % 21]);
            else if (wahl == 2 && utf8)
                text += utf8Stuecke[zufall() % utf8Stuecke.size()];
            else if (wahl == 2)
                text += static_cast<char>(0x80 + zufall() % 128);
            else
                text += static_cast<char>("0123456789AZaz"[zufall() % 14]);
        }
        SCOPED_TRACE(testing::Message() << "Runde " << runde << ": " << text);
        // The character set is forced here, since a short random text could be detected as
        // something else.
        EXPECT_EQ(Codiert(text, wieOft, utf8 ? zsUTF8 : zsWindows1252),
                  Skript(EscapesByteFuerByte(text, wieOft, utf8)) + NoscriptHinweis());
    }
}

struct TUtf8Fall {
    const char* name;
    std::string eingabe;
    std::string zeichenkette;
};

void PrintTo(const TUtf8Fall& f, std::ostream* os) {
    *os << f.name;
}

class JsUtf8 : public testing::TestWithParam<TUtf8Fall> {};

TEST_P(JsUtf8, ZeichenAlsUtf16Einheiten) {
    // No character set is given or declared, so valid UTF-8 has to be recognised from the bytes
    // alone.
    EXPECT_EQ(Codiert(GetParam().eingabe, 0), Skript(GetParam().zeichenkette) + NoscriptHinweis());
}

INSTANTIATE_TEST_SUITE_P(Zeichen, JsUtf8,
                         testing::Values(TUtf8Fall{"Umlaut", "\xC3\xA4", "%u00E4"},
                                         TUtf8Fall{"Euro", "5 \xE2\x82\xAC", "5%20%u20AC"},
                                         TUtf8Fall{"CJK", "\xE6\x97\xA5\xE6\x9C\xAC",
                                                   "%u65E5%u672C"},
                                         TUtf8Fall{"Emoji", "\xF0\x9F\x98\x80", "%uD83D%uDE00"}));

TEST(JsCodieren, Utf8BomBleibtVornVorDoctype) {
    // The byte order mark has to stay the very first bytes of the output, because a browser looks
    // for it only there.
    const std::string ergebnis = Codiert("\xEF\xBB\xBF<!DOCTYPE html><p>\xC3\xBC</p>", 0);
    EXPECT_EQ(ergebnis, "\xEF\xBB\xBF<!DOCTYPE html>\r\n" + Skript("%3Cp%3E%u00FC%3C%2Fp%3E") +
                            NoscriptHinweis());
}

// Ein Tag, das am Seitenende offen bleibt, verwirft der Browser ganz, auch
// wenn in seinem offenen Wert ein "<" oder ">" steht; geschrieben liefe es in
// den Hinweis.
TEST(JsCodieren, OffenesTagAmEndeFaelltGanzWeg) {
    // The cut has to be made at "<p", not at the last "<", which is part of the open value.
    EXPECT_EQ(Codiert("<p>x</p><p title=\"a<b", 0),
              Skript("%3Cp%3Ex%3C%2Fp%3E") + NoscriptHinweis());
    EXPECT_EQ(Codiert("<p>x</p><p title=\"a>b", 0),
              Skript("%3Cp%3Ex%3C%2Fp%3E") + NoscriptHinweis());
    // The finished a tag and the text behind it stay; only "<b" goes.
    EXPECT_EQ(Codiert("<p>x</p><a href='y'>z<b", 0),
              Skript("%3Cp%3Ex%3C%2Fp%3E%3Ca%20href%3D%27y%27%3Ez") + NoscriptHinweis());
    // Ein "<" ohne Namen ist Text, kein Tag.
    EXPECT_EQ(Codiert("<p>x</p>a<", 0), Skript("%3Cp%3Ex%3C%2Fp%3Ea%3C") + NoscriptHinweis());
}

TEST(JsCodieren, Utf8UngueltigeFolgenWerdenErsatzzeichen) {
    // Erzwungenes UTF-8: ein abgeschnittenes "ä" und ein einzelnes Folgebyte.
    EXPECT_EQ(Codiert("a\xC3", 0, zsUTF8), Skript("a%uFFFD") + NoscriptHinweis());
    EXPECT_EQ(Codiert("\xA4\xC3\xA4", 0, zsUTF8), Skript("%uFFFD%u00E4") + NoscriptHinweis());
    // Ein abgeschnittenes "€" ist ein Ersatzzeichen; überlange Form und Surrogat
    // eines je Byte.
    EXPECT_EQ(Codiert("\xE2\x82x", 0, zsUTF8), Skript("%uFFFDx") + NoscriptHinweis());
    // C0 AF and ED A0 80 are five bytes, none of which starts a valid sequence, hence five
    // replacement characters.
    EXPECT_EQ(Codiert("\xC0\xAF\xED\xA0\x80", 0, zsUTF8),
              Skript("%uFFFD%uFFFD%uFFFD%uFFFD%uFFFD") + NoscriptHinweis());
}

TEST(JsCodieren, Utf8ZeichenZaehlenNichtAlsBuchstaben) {
    // a is the first and b the second counted character, so b becomes %62. If the "ä" counted as
    // well, b would be the third and stay plain.
    EXPECT_EQ(Codiert("a\xC3\xA4"
                      "b",
                      2),
              Skript("a%u00E4%62") + NoscriptHinweis());
}

// Eine abgeschnittene Seite, die mitten in einem Tag endet: Der Browser
// verwirft das Tag am Dateiende, also schreibt das Skript es nicht; sonst liefe
// es in den Hinweis hinein. In einem offenen Skript bleibt alles.
TEST(JsCodieren, OffenesTagAmEndeEntfaellt) {
    EXPECT_EQ(Codiert("<p>a</p>\r\n</html", 0),
              Skript("%3Cp%3Ea%3C%2Fp%3E%0D%0A") + NoscriptHinweis());
    EXPECT_EQ(Codiert("<p>a<img src=x", 0), Skript("%3Cp%3Ea") + NoscriptHinweis());
    // A digit can't begin a tag name, so "<3" is text and is written.
    EXPECT_EQ(Codiert("a <3", 0), Skript("a%20%3C3") + NoscriptHinweis());
    EXPECT_EQ(Codiert("<script>if (a<b", 0),
              Skript("%3Cscript%3Eif%20%28a%3Cb") + NoscriptHinweis());
}

} // namespace

namespace {

// Die vorbereitete Seite, nach der die Prüfung die Skripte liest: allein
// vorbereitet wie beim Codieren gesammelt, auch bei einer großen Seite, die ein
// eigener Faden bereinigt.
TEST(SkriptSeite, VorbereitetWieBeimCodierenGesammelt) {
    // 3 MiB, that is 3,145,728 bytes.
    const std::string gross(std::size_t{3} << 20, 'g');
    struct TFall {
        std::string text;
        std::string doctype, kopf, rumpf;
    };
    // The third row shows three rules at once: white space before the declaration is dropped, \n
    // becomes \r\n, and the break behind the doctype is left as the head. In the fourth both the
    // comment and the open "</ht" are gone. In the fifth a second "<body>" doesn't split again.
    const TFall faelle[] = {
        {"<p>x", "", "", "<p>x"},
        {"<head><title>t</title></head><body>b</body>", "", "<head><title>t</title></head>",
         "<body>b</body>"},
        {"  <?xml version=\"1.0\"?>\n<!DOCTYPE html>\n<BODY>b",
         "<?xml version=\"1.0\"?>\r\n<!DOCTYPE html>", "\r\n", "<BODY>b"},
        {"<!doctype html><body><!-- weg -->b</body></ht", "<!doctype html>", "", "<body>b</body>"},
        {"k<body>" + gross + "<body>", "", "k", "<body>" + gross + "<body>"},
        {gross, "", "", gross},
    };
    for (const TFall& f : faelle) {
        SCOPED_TRACE(f.text.substr(0, 60));
        TSkriptSeite allein;
        SkriptSeiteVorbereiten(f.text, zsAutomatisch, allein);
        // Als bool: eine große Seite füllte sonst die Meldung.
        EXPECT_TRUE(allein.doctype == f.doctype) << allein.doctype;
        EXPECT_TRUE(allein.kopf == f.kopf) << allein.kopf.substr(0, 80);
        EXPECT_TRUE(allein.rumpf == f.rumpf) << allein.rumpf.substr(0, 80);
        TSkriptSeite gesammelt;
        TCodierOptionen optionen;
        // The overload with a third argument also hands out the prepared page; asking for it must
        // not change the encoded result.
        EXPECT_TRUE(JavaScriptCodieren(f.text, optionen, gesammelt) ==
                    JavaScriptCodieren(f.text, optionen));
        EXPECT_TRUE(gesammelt.bereinigt == allein.bereinigt);
        EXPECT_EQ(gesammelt.kopf.size(), allein.kopf.size());
        EXPECT_EQ(gesammelt.rumpf.size(), allein.rumpf.size());
    }
}

} // namespace
