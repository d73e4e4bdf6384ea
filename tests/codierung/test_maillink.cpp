/*
 * Compares the link that MailLinkCodieren builds byte for byte with literal HTML, so a change in
 * how characters become references shows up as a failure. Each row of the table is one call: the
 * test body turns it into options and arguments and checks the returned string. Two tests outside
 * the table cover the subject under other character sets and percent-coding on its own. The link
 * target starts with references in every row, whether or not the description is coded.
 */
#include "codierung/maillink.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The text "mailto:a@b" in decimal references, colon included: 109 is "m", 58 is ":", 64 is "@".
// It carries no quotes, so rows can append a subject to it.
const std::string MailtoAB = "&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;";
// "?subject=Gr%C3%BC%C3%9Fe%20%26%20Co" als Referenzen.
const std::string BetreffRef =
    "&#63;&#115;&#117;&#98;&#106;&#101;&#99;&#116;&#61;&#71;&#114;&#37;&#67;&#51;&#37;&#66;&#67;"
    "&#37;&#67;&#51;&#37;&#57;&#70;&#101;&#37;&#50;&#48;&#37;&#50;&#54;&#37;&#50;&#48;&#67;&#111;";

// Rows fill this by position: swapping codieren and loeschen would still compile but test the
// wrong option.
struct TMailFall {
    const char* name;
    std::string adresse;
    std::string beschreibung;
    bool codieren;
    bool loeschen;
    std::string link;
    // The default lets rows without a subject stop at link; LeererBetreff passes an empty one and
    // expects the same plain target.
    std::string betreff = {};
};

void PrintTo(const TMailFall& f, std::ostream* os) {
    *os << f.name;
}

class MailLink : public testing::TestWithParam<TMailFall> {};

TEST_P(MailLink, ByteGenau) {
    const auto& f = GetParam();
    // All but the comment switch stays at its default; the row Umlaut depends on that, as it
    // expects byte E4 to become reference 228.
    TCodierOptionen o;
    o.KommentareLoeschen = f.loeschen;
    EXPECT_EQ(MailLinkCodieren(f.adresse, f.beschreibung, f.codieren, o, f.betreff), f.link);
}

INSTANTIATE_TEST_SUITE_P(
    Beispiele, MailLink,
    testing::Values(
        TMailFall{"Codiert", "a@b", "a@b", true, false,
                  "<a href=\"" + MailtoAB + "\">&#97;&#64;&#98;</a>"},
        TMailFall{"Uncodiert", "a@b", "Mail", false, false,
                  "<a href=\"" + MailtoAB + "\">Mail</a>"},
        TMailFall{"MitLeerzeichen", "a@b", "Schreiben Sie mir", true, false,
                  "<a href=\"" + MailtoAB +
                      "\">&#83;&#99;&#104;&#114;&#101;&#105;&#98;&#101;&#110; &#83;&#105;&#101; "
                      "&#109;&#105;&#114;</a>"},
        TMailFall{"MitMarkup", "a@b", "<b>Mail</b>", true, false,
                  "<a href=\"" + MailtoAB + "\"><b>&#77;&#97;&#105;&#108;</b></a>"},
        TMailFall{"LeerzeichenInAdresse", "a b", "", true, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97; &#98;\"></a>"},
        TMailFall{"UndInAdresse", "a&b", "x", false, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&b\">x</a>"},
        TMailFall{"Umlaut", "\xE4@b", "", false, false,
                  "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#228;&#64;&#98;\"></a>"},
        TMailFall{"KommentarGeloescht", "a@b", "x<!--y-->", true, true,
                  "<a href=\"" + MailtoAB + "\">&#120;</a>"},
        TMailFall{"KommentarBleibt", "a@b", "x<!--y-->", true, false,
                  "<a href=\"" + MailtoAB + "\">&#120;<!--y--></a>"},
        // Betreff als UTF-8, prozentcodiert: "Grüße & Co" wird Gr%C3%BC%C3%9Fe%20%26%20Co.
        TMailFall{"BetreffMitUmlautenUndUnd", "a@b", "x", false, false,
                  "<a href=\"" + MailtoAB + BetreffRef + "\">x</a>",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e & Co"},
        // Steht schon ein "?" in der Adresse, kommt der Betreff mit "&" dazu; ab
        // dem "&" bleibt das Ziel, wie es ist.
        TMailFall{"BetreffNachAbfrage", "a@b?cc=c", "x", false, false,
                  "<a href=\"" + MailtoAB +
                      "&#63;&#99;&#99;&#61;&#99;&subject=Gr%C3%BC%C3%9Fe%20%26%20Co\">x</a>",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e & Co"},
        TMailFall{"LeererBetreff", "a@b", "x", false, false, "<a href=\"" + MailtoAB + "\">x</a>",
                  ""}));

// Der Betreff ist UTF-8, gleich in welchem Zeichensatz die Adresse kommt.
TEST(MailLinkBetreff, UnabhaengigVomZeichensatz) {
    TCodierOptionen utf8;
    utf8.Zeichensatz = zsUTF8;
    TCodierOptionen koi8 = utf8;
    koi8.Zeichensatz = zsFremd;
    koi8.ZeichensatzName = "KOI8-R";
    // Split because a hex escape takes every hex digit that follows: unsplit, the "e" would join
    // 9F.
    const std::string betreff = "Gr\xC3\xBC\xC3\x9F"
                                "e & Co";
    EXPECT_EQ(MailLinkCodieren("a@b", "x", false, koi8, betreff),
              "<a href=\"" + MailtoAB + BetreffRef + "\">x</a>");
    // The KOI8-R result was just checked against fixed text, so equality here pins the UTF-8
    // result too.
    EXPECT_EQ(MailLinkCodieren("a@b", "x", false, utf8, betreff),
              MailLinkCodieren("a@b", "x", false, koi8, betreff));
}

TEST(Prozentcodiert, NurUnreservierteBleiben) {
    EXPECT_EQ(Prozentcodiert("aZ09-._~ !\"#$%&'()*+,/:;=?@[]"),
              "aZ09-._~%20%21%22%23%24%25%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D");
    // Works on bytes, not characters: the two bytes of one UTF-8 letter give two escapes, and the
    // control byte 7F is escaped as well.
    EXPECT_EQ(Prozentcodiert("\xC3\xA4\x7F"), "%C3%A4%7F");
}

} // namespace
