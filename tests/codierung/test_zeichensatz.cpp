/*
 * Checks which charset a page is read in and how HTML encoding then turns its characters into
 * numeric references. First come detection and encoding on fixed cases, then the UTF-8 validation,
 * which is measured against a decoder that goes sequence by sequence. The later tests look at the
 * charset name a page declares, where position, NUL bytes and surrounding markup decide whether it
 * counts. The last one joins both halves: the declaration found changes the references that come
 * out.
 */
#include "codierung/html.h"
#include "codierung/zeichensatz.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A page and the charset that automatic detection has to report for it.
struct TErkennFall {
    const char* name;
    std::string text;
    TZeichensatz erkannt;
};

// Lets GoogleTest print the name of the case instead of its raw bytes.
void PrintTo(const TErkennFall& f, std::ostream* os) {
    *os << f.name;
}

class Erkennen : public testing::TestWithParam<TErkennFall> {};

// Runs each text through detection and through two fixed choices. The fixed ones have to win
// against everything in the text, even zsWindows1252 against a byte order mark.
TEST_P(Erkennen, Automatisch) {
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsAutomatisch), GetParam().erkannt);
    // Eine feste Wahl gilt immer.
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsWindows1252), zsWindows1252);
    EXPECT_EQ(ZeichensatzErmitteln(GetParam().text, zsUTF8), zsUTF8);
}

// A byte order mark settles on UTF-8 even if E4 behind it is invalid. A declaration counts only
// inside a meta tag. Without either, the text has to be valid UTF-8 with at least one non-ASCII
// character, otherwise the answer is Windows-1252. So plain ASCII ends there, and so does
// "a\xE2\x82", whose last sequence lacks its third byte.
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
        // Die Angabe entscheidet wie im Browser, auch über gültiges UTF-8.
        TErkennFall{"Utf8MitWindowsMeta", "<meta charset=windows-1252>\xC3\xA4", zsWindows1252},
        TErkennFall{"NurBom", "\xEF\xBB\xBF", zsUTF8},
        TErkennFall{"BomMitUngueltigem", "\xEF\xBB\xBF\xE4", zsUTF8},
        TErkennFall{"Abgeschnitten", "a\xE2\x82", zsWindows1252},
        TErkennFall{"Leer", "", zsWindows1252}));

// Input and expected output of the encoder as raw bytes.
struct THtmlUtf8Fall {
    const char* name;
    std::string eingabe;
    std::string ergebnis;
};

void PrintTo(const THtmlUtf8Fall& f, std::ostream* os) {
    *os << f.name;
}

class HtmlUtf8 : public testing::TestWithParam<THtmlUtf8Fall> {};

// The charset is not set here, so these cases also depend on detection recognising the input as
// UTF-8.
TEST_P(HtmlUtf8, ReferenzenDerCodepunkte) {
    TCodierOptionen o;
    // Some rows contain comments and expect them in the output, so removal has to be off.
    o.KommentareLoeschen = false;
    EXPECT_EQ(HTMLCodieren(GetParam().eingabe, o), GetParam().ergebnis);
}

// The number is the code point and not the bytes: C3 A4 gives 3 * 64 + 36 = 228. ASCII characters
// of the text become references too, such as "5" as &#53;, while spaces, line breaks and tags
// stay. The byte order mark is passed through at the front and does not turn into a reference.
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

// Covers all 1920 code points that take two bytes, each with ASCII directly before or behind it,
// so an error at the change between the two kinds of character shows up.
TEST(HtmlUtf8, JederZweiByteCodepunktNachASCII) {
    TCodierOptionen o;
    // Fixes the charset, so that the result does not depend on detection.
    o.Zeichensatz = zsUTF8;
    for (char32_t cp = 0x80; cp < 0x800; ++cp) {
        // Vor dem Zeichen null bis sechs ASCII-Buchstaben, dahinter einer.
        const std::string vor = std::string("abcdef").substr(0, cp % 7);
        std::string eingabe = vor;
        // The shift binds tighter than the bitwise or. For U+00E4 this gives C0 | 3 = C3, and the
        // next line gives 80 | 24 = A4. The prefix there has 228 % 7 = 4 letters.
        eingabe += static_cast<char>(0xC0 | cp >> 6);
        eingabe += static_cast<char>(0x80 | (cp & 0x3F));
        eingabe += 'z';
        std::string erwartet;
        for (const char c : vor)
            erwartet += "&#" + std::to_string(static_cast<int>(c)) + ";";
        // The 122 is the "z" behind the sequence. It has to come out whole, which proves that
        // exactly two bytes were consumed.
        erwartet += "&#" + std::to_string(static_cast<unsigned>(cp)) + ";&#122;";
        EXPECT_EQ(HTMLCodieren(eingabe, o), erwartet)
            << "U+" << std::hex << static_cast<unsigned>(cp);
    }
}

// Was in UTF-8 kein Zeichen ergibt, zeigt der Browser als U+FFFD: das längste
// Stück, mit dem eine Folge gültig beginnen könnte, als eines.
TEST(HtmlUtf8, UngueltigeBytesWerdenErsatzzeichen) {
    TCodierOptionen o;
    o.Zeichensatz = zsUTF8;
    // The valid pair is decoded, the lead byte left alone at the end becomes one U+FFFD, which is
    // 65533.
    EXPECT_EQ(HTMLCodieren("\xC3\xA4\xC3", o), "&#228;&#65533;");
    // E2 82 could begin a valid sequence, so both bytes together give a single replacement. The
    // "x" that breaks it off is kept and encoded as usual.
    EXPECT_EQ(HTMLCodieren("\xE2\x82x", o), "&#65533;&#120;");
    // After ED only 80 to 9F may follow, so ED A0 cannot begin anything valid. Each of the three
    // bytes is replaced on its own, and FF adds the fourth.
    EXPECT_EQ(HTMLCodieren("\xED\xA0\x80\xFF", o), "&#65533;&#65533;&#65533;&#65533;");
    // Als Windows-1252 gelesen sind es zwei Zeichen.
    o.Zeichensatz = zsWindows1252;
    EXPECT_EQ(HTMLCodieren("\xC3\xA4", o), "&#195;&#164;");
}

// Erkennung ohne Blöcke, Folge für Folge: an ihr misst sich die blockweise Prüfung.
enum class TArt { NurASCII, Utf8, Anders };

// Any invalid sequence decides at once for Anders, no matter how much valid text came before it.
// Utf8 therefore means that the text was valid to the end and had at least one character beyond
// ASCII.
TArt ArtFolgeFuerFolge(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* const ende = p + s.size();
    bool hoch = false;
    while (p < ende) {
        if (*p < 0x80) {
            ++p;
            continue;
        }
        char32_t cp;
        // The length is the return value and 0 reports an invalid sequence. Passing the end lets a
        // sequence cut off there be rejected. The code point itself is not needed here.
        const int n = Utf8Folge(p, ende, cp);
        if (n == 0) return TArt::Anders;
        hoch = true;
        p += n;
    }
    return hoch ? TArt::Utf8 : TArt::NurASCII;
}

// Validity has to be asked first: detection answers Windows-1252 for invalid text and for plain
// ASCII alike, which would merge two kinds. For valid text, zsUTF8 then shows that a non-ASCII
// character was present. This holds only for texts without a charset declaration, since that would
// decide by itself.
TArt ArtErkannt(std::string_view s) {
    if (!GueltigesUtf8(s)) return TArt::Anders;
    return ZeichensatzErmitteln(s, zsAutomatisch) == zsUTF8 ? TArt::Utf8 : TArt::NurASCII;
}

// Gültige und ungültige Folgen, auch abgeschnittene, überlange und Surrogate.
const std::vector<std::string> Stuecke = {"\xC3\xA4",
                                          "\xC2\x80",
                                          "\xDF\xBF",
                                          "\xE2\x82\xAC",
                                          "\xE0\xA0\x80",
                                          "\xED\x9F\xBF",
                                          "\xEE\x80\x80",
                                          "\xEF\xBF\xBF",
                                          "\xF0\x90\x80\x80",
                                          "\xF0\x9F\x98\x80",
                                          "\xF4\x8F\xBF\xBF",
                                          "\xC0\x80",
                                          "\xC1\xBF",
                                          "\xE0\x80\x80",
                                          "\xE0\x9F\xBF",
                                          "\xED\xA0\x80",
                                          "\xED\xBF\xBF",
                                          "\xF0\x8F\xBF\xBF",
                                          "\xF4\x90\x80\x80",
                                          "\xF5\x80\x80\x80",
                                          "\xFF",
                                          "\x80",
                                          "\xBF",
                                          "\xC3",
                                          "\xE2\x82",
                                          "\xF0\x9F\x98",
                                          "\xC3\x41",
                                          "\xE2\x41\xAC",
                                          "\xC3\xC3\xA4",
                                          "\xE2\x82\xAC\xAC",
                                          "\xF0\x9F\x98\x80\x80"};

// Prefixes of 0 to 69 bytes move each piece across every offset of a 64-byte block and over its
// edge. With nothing behind it the piece stands at the very end, where a truncated sequence must
// be noticed without a following byte. The 31 pieces give 8680 texts.
TEST(TextArt, JedeFolgeAnJederStelleEinesBlocks) {
    for (const std::string& stueck : Stuecke)
        for (std::size_t vor = 0; vor < 70; ++vor)
            for (const std::size_t nach : {0, 1, 5, 40}) {
                const std::string text = std::string(vor, 'x') + stueck + std::string(nach, 'y');
                SCOPED_TRACE(testing::Message() << "vor " << vor << " nach " << nach);
                EXPECT_EQ(ArtErkannt(text), ArtFolgeFuerFolge(text));
            }
}

// The expected kind always comes from the reference, because the inserted disturbance may happen
// to be valid or plain ASCII. The fixed seed makes a failing round repeatable.
TEST(TextArt, ZufaelligeFolgen) {
    std::mt19937 zufall(15);
    for (int runde = 0; runde < 4000; ++runde) {
        // Gültiger Text aus ASCII und den ersten elf, gültigen Stücken ...
        std::string text;
        const std::size_t laenge = zufall() % 200;
        // Depends on the order of Stuecke: only indexes 0 to 10 are drawn. An invalid piece moved
        // in among them would spoil the even rounds, which are meant to stay valid. The last piece
        // appended may carry the text past laenge.
        while (text.size() < laenge)
            text += zufall() % 2 ? std::string(zufall() % 20, 'a') : Stuecke[zufall() % 11];
        // ... und in jeder zweiten Runde ein beliebiges Stück oder Byte darin.
        if (runde % 2) {
            const std::string stoerung = zufall() % 2
                                             ? Stuecke[zufall() % Stuecke.size()]
                                             : std::string(1, static_cast<char>(zufall() % 256));
            // The position may be anything from 0 to the end, so the insertion can also split a
            // sequence that was valid before.
            text.insert(zufall() % (text.size() + 1), stoerung);
        }
        SCOPED_TRACE(testing::Message() << "Runde " << runde);
        EXPECT_EQ(ArtErkannt(text), ArtFolgeFuerFolge(text));
    }
}

// Bytes 80 to 9F differ from Latin-1 and need a table. 81 has no character assigned there and
// gives 0, while E4 equals its code point.
TEST(Windows1252, Codepunkte) {
    EXPECT_EQ(Windows1252Codepunkt(0x80), U'\u20AC');
    EXPECT_EQ(Windows1252Codepunkt(0x9F), U'\u0178');
    EXPECT_EQ(Windows1252Codepunkt(0x81), 0u);
    EXPECT_EQ(Windows1252Codepunkt(0xE4), 0xE4u);
}

} // namespace

// Die Angabe in den ersten 1024 Bytes; ein NUL schneidet die Seite ab, auch
// mitten in einem Tag, das vor 1024 beginnt und dahinter endet.
TEST(SichtbarerZeichensatz, NulSchneidetAuchHinterDerSichtweite) {
    using namespace std::string_literals;
    // Filler that opens no tag, so it only moves what follows and does not end the head.
    const auto vor = [](std::size_t n) { return std::string(n, 'x'); };
    // The text is a std::string because some rows contain NUL bytes. An empty erwartet means that
    // no declaration is found.
    struct TFall {
        const char* name;
        std::string text;
        std::string_view erwartet;
    };
    // In "TagUeberSichtweite" the tag starts at 1015 and its charset lies behind 1024, yet it
    // counts because the start is in range. In "NulImTagHinterSichtweite" a NUL at 1071 cuts the
    // same kind of tag before its charset, so nothing is found. "HinterSichtweite" and
    // "ImKopfHinterSichtweite" differ by the <p>, which ends the head and with it the search
    // beyond 1024 bytes.
    const TFall faelle[] = {
        {"Vorn", "<meta charset=koi8-r>" + vor(3000), "koi8-r"},
        {"HinterSichtweite", "<p>" + vor(1030) + "<meta charset=koi8-r>", ""},
        {"ImKopfHinterSichtweite", vor(1030) + "<meta charset=koi8-r>", "koi8-r"},
        {"NulDavor", "a\0"s + "<meta charset=koi8-r>", ""},
        {"NulDahinter", "<meta charset=koi8-r>" + vor(2000) + "\0"s, "koi8-r"},
        {"TagUeberSichtweite", vor(1015) + "<meta " + vor(100) + " charset=koi8-r>", "koi8-r"},
        {"NulImTagHinterSichtweite",
         vor(1015) + "<meta " + vor(50) + "\0"s + vor(49) + " charset=koi8-r>", ""},
        {"NulHinterDemTag", vor(1015) + "<meta " + vor(100) + " charset=koi8-r>x\0"s, "koi8-r"},
        // Ein Tag, das die Seite nicht schließt, liest der Browser nicht.
        {"OhneSchluss", vor(1015) + "<meta charset=koi8-r " + vor(3000), ""},
        {"OhneSchlussMitNul", vor(1015) + "<meta " + vor(30) + "\0"s + " charset=koi8-r", ""},
        // Alle Tags in Sicht sind dort zu Ende: ein NUL weit dahinter ändert nichts.
        {"InSichtGeschlossen", "<meta charset=koi8-r><script>" + vor(2000) + "\0"s + "</script>",
         "koi8-r"},
        {"InSichtGeschlossenNulDavor", "\0"s + "<meta charset=koi8-r><script>" + vor(2000), ""},
    };
    for (const TFall& f : faelle)
        EXPECT_EQ(SichtbarerZeichensatz(f.text), f.erwartet) << f.name;
}

// Die Angabe, wie der Browser sie findet: nicht im Kommentar, in einem Skript
// oder einem anderen Attribut; content nur neben http-equiv; im Kopf auch weit
// hinten, dahinter nur in den ersten 1024 Bytes.
TEST(SichtbarerZeichensatz, WieDerBrowser) {
    // Longer than 1024, so whatever stands behind it is out of the range searched outside the
    // head.
    const std::string lang(1100, 'x');
    struct TFall {
        const char* name;
        std::string text;
        std::string_view erwartet;
    };
    // In "SpaetImKopf" the meta tag starts at 1121 and is still found, because a title does not
    // end the head. At 1113 behind <body> it is ignored. Where a tag has both charset and content,
    // the row expects the value of charset.
    const TFall faelle[] = {
        {"ImKommentar", "<!-- <meta charset=\"shift_jis\"> --><meta charset=\"utf-8\">", "utf-8"},
        {"InSkript", "<script>s='<meta charset=koi8-r>'</script><meta charset=utf-8>", "utf-8"},
        {"InAttribut", "<a title='<meta charset=koi8-r>'><meta charset=utf-8>", "utf-8"},
        {"ContentOhneHttpEquiv", "<meta name=x content='text/html; charset=koi8-r'>", ""},
        {"ContentMitHttpEquiv",
         "<meta content='text/html; charset=koi8-r' http-equiv=Content-Type>", "koi8-r"},
        {"CharsetVorContent",
         "<meta charset=utf-8 content='charset=koi8-r' http-equiv=content-type>", "utf-8"},
        {"SpaetImKopf", "<head><title>" + lang + "</title><meta charset=koi8-r>", "koi8-r"},
        {"SpaetImRumpf", "<body><p>" + lang + "</p><meta charset=koi8-r>", ""},
        {"FruehImRumpf", "<body><p>x</p><meta charset=koi8-r>", "koi8-r"},
        // noscript liest der Browser dabei als Markup: ein Bild darin beendet den Kopf.
        {"HinterNoscriptMitBild",
         "<head><noscript><img src=x></noscript><title>" + lang + "</title><meta charset=koi8-r>",
         ""},
    };
    for (const TFall& f : faelle)
        EXPECT_EQ(SichtbarerZeichensatz(f.text), f.erwartet) << f.name;
}

// Eine Angabe entscheidet auch, wenn Bytes nicht zu ihr passen: ein ungültiges
// Byte wird U+FFFD, die Umlaute bleiben UTF-8.
TEST(HtmlUtf8, AngabeEntscheidetTrotzUngueltigemByte) {
    TCodierOptionen o;
    // C3 BC is 3 * 64 + 60 = 252, and only FF is replaced. The cases below read the same bytes
    // singly, as 195, 188 and 255, so the declaration alone makes the difference.
    EXPECT_EQ(HTMLCodieren("<meta charset=\"utf-8\"><p>\xC3\xBC\xFF</p>", o),
              "<meta charset=\"utf-8\"><p>&#252;&#65533;</p>");
    // Ohne Angabe gilt weiter: kein gültiges UTF-8, also Windows-1252.
    EXPECT_EQ(HTMLCodieren("<p>\xC3\xBC\xFF</p>", o), "<p>&#195;&#188;&#255;</p>");
    // Eine auskommentierte Angabe zählt nicht.
    EXPECT_EQ(HTMLCodieren("<!-- <meta charset=\"utf-8\"> --><p>\xC3\xBC\xFF</p>", o),
              "<!-- <meta charset=\"utf-8\"> --><p>&#195;&#188;&#255;</p>");
}
