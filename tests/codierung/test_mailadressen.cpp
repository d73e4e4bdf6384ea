// Modus "nur E-Mail-Adressen": die Regel, was eine Adresse ist, und ganze Seiten.
#include "codierung/mailadressen.h"
#include "codierung/seite.h"
#include "codierung/zeichensatz.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Jedes Zeichen als "&#N;": ein UTF-8-Zeichen mit seinem Codepunkt, sonst das Byte.
std::string Referenzen(std::string_view s, bool utf8) {
    // "ü" in UTF-8 (C3 BC) becomes "&#252;" with utf8 set, but "&#195;&#188;" without it, one
    // reference per byte.
    std::string r;
    // Read as unsigned, since a signed char would turn bytes over 127 into negative numbers and
    // break both the >= 0x80 test and the code point.
    const auto* z = reinterpret_cast<const unsigned char*>(s.data());
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp = z[i];
        int n = 1;
        // ASCII and single-byte text keep n = 1 and the byte as cp. Otherwise Utf8Folge writes the
        // code point to cp and returns the length of the sequence.
        if (utf8 && z[i] >= 0x80) n = Utf8Folge(z + i, z + s.size(), cp);
        // With n = 0 the loop would never advance. The returned sentence matches no encoder
        // output, so a badly written test case fails visibly.
        if (n == 0) return "ungültiges UTF-8 im Test";
        r += "&#" + std::to_string(static_cast<unsigned long>(cp)) + ";";
        i += static_cast<std::size_t>(n);
    }
    return r;
}

// Fundstellen lesbar: "T:" Adresse im Text, "L:" Wert eines href.
std::vector<std::string> Gefunden(std::string_view text, TZeichensatz zeichensatz) {
    // Only mode and charset are set; the other options keep their defaults.
    TCodierOptionen o;
    o.Codierung = cdMail;
    o.Zeichensatz = zeichensatz;
    std::vector<std::string> r;
    // Anfang and Laenge are byte positions in text, so substr shows exactly the bytes the encoder
    // would regard as the find, without quotes or blanks around it.
    for (const TMailFund& f : MailAdressenFinden(text, o))
        r.push_back((f.Link ? "L:" : "T:") + std::string(text.substr(f.Anfang, f.Laenge)));
    return r;
}

// One input with its expected finds in page order, each with the "T:" or "L:" prefix from
// Gefunden(). An empty list means nothing may be found. The charset comes last and has a default,
// so most cases can leave it out.
struct TRegelFall {
    const char* name;
    std::string text;
    std::vector<std::string> funde;
    TZeichensatz zeichensatz = zsAutomatisch;
};

// gtest picks this overload up for its messages and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const TRegelFall& f, std::ostream* os) {
    *os << f.name;
}

class AdressRegel : public testing::TestWithParam<TRegelFall> {};

TEST_P(AdressRegel, Fundstellen) {
    const auto& f = GetParam();
    // Comparing vectors checks number, order and kind of the finds at once.
    EXPECT_EQ(Gefunden(f.text, f.zeichensatz), f.funde);
}

using V = std::vector<std::string>;

// These cases fix where an address starts and ends. A dot at either edge is left out, and
// brackets, quotation marks, tags and a no-break space delimit it. Letters outside ASCII are
// accepted in the domain if the text is UTF-8. Literals such as "b\xC3\xBC" "cher.de" are split
// because the "c" would otherwise belong to the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Gueltig, AdressRegel,
    testing::Values(
        TRegelFall{"Einfach", "info@example.de", V{"T:info@example.de"}},
        TRegelFall{"PunkteUndPlus", "a.b-c+d@sub.example.co.uk", V{"T:a.b-c+d@sub.example.co.uk"}},
        TRegelFall{"AlleSonderzeichen", "x !#$%'*+/=?^_`{|}~-@x.de",
                   V{"T:!#$%'*+/=?^_`{|}~-@x.de"}},
        TRegelFall{"InKlammern", "(info@x.de)", V{"T:info@x.de"}},
        TRegelFall{"PunktAmSatzende", "Mail: info@x.de.", V{"T:info@x.de"}},
        TRegelFall{"PunktVorn", "siehe .info@x.de", V{"T:info@x.de"}},
        TRegelFall{"Komma", "a@b.de, c@d.org", V{"T:a@b.de", "T:c@d.org"}},
        TRegelFall{"NachDoppelpunkt", "E-Mail:info@x.de", V{"T:info@x.de"}},
        TRegelFall{"MailtoImText", "mailto:info@x.de?subject=x", V{"T:info@x.de"}},
        TRegelFall{"ZwischenReferenzen", "&lt;info@x.de&gt;", V{"T:info@x.de"}},
        TRegelFall{"AnfuehrungUtf8", "\xE2\x80\x9Einfo@x.de\xE2\x80\x9C", V{"T:info@x.de"}},
        TRegelFall{"GuillemetsWindows1252", "\xABinfo@x.de\xBB", V{"T:info@x.de"}},
        TRegelFall{"GeschuetztesLeerzeichen1252", "Mail:\xA0info@x.de", V{"T:info@x.de"}},
        TRegelFall{"ZwischenTags", "<b>info@x.de</b>", V{"T:info@x.de"}},
        TRegelFall{"IdnUtf8",
                   "post@b\xC3\xBC"
                   "cher.de",
                   V{"T:post@b\xC3\xBC"
                     "cher.de"}},
        TRegelFall{"IdnTopLevel", "a@\xD0\xBF\xD1\x80.\xD1\x80\xD1\x84",
                   V{"T:a@\xD0\xBF\xD1\x80.\xD1\x80\xD1\x84"}},
        TRegelFall{"Punycode", "a@xn--bcher-kva.de", V{"T:a@xn--bcher-kva.de"}},
        // Was an einer Adresse klebt, ist keine zweite, auch wenn ein Zeichen der
        // Domain den lokalen Teil anhält: Fundstellen überlappen nie.
        TRegelFall{"KlebtHinterIdn", "a@\xC3\xA9.de{b@c.de", V{"T:a@\xC3\xA9.de"}},
        TRegelFall{"KlebtHinterPunkten", "a@b.de..c@d.de", V{"T:a@b.de"}}));

INSTANTIATE_TEST_SUITE_P(
    Ungueltig, AdressRegel,
    testing::Values(
        TRegelFall{"OhnePunkt", "a@localhost", V{}},
        TRegelFall{"TopLevelEinBuchstabe", "a@b.c", V{}},
        TRegelFall{"TopLevelZiffer", "a@b.d3 a@1.2.3.4", V{}},
        TRegelFall{"LokalLeer", "@x.de .@x.de", V{}},
        TRegelFall{"DoppeltesAt", "a@@b.de a@b@c.de", V{}}, TRegelFall{"LabelLeer", "a@b..de", V{}},
        TRegelFall{"ImWortUtf8",
                   "Gr\xC3\xBC\xC3\x9F"
                   "e@x.de",
                   V{}},
        TRegelFall{"ImWort1252",
                   "Gr\xFC\xDF"
                   "e@x.de info@x.de\xE4",
                   V{}},
        TRegelFall{"IdnNurInUtf8",
                   "post@b\xFC"
                   "cher.de",
                   V{}},
        TRegelFall{"Unterstrich", "info@x.de_alt", V{}}, TRegelFall{"Pfad", "info@x.de/pfad", V{}},
        TRegelFall{"UrlMitBenutzer", "http://user@host.com/x", V{}},
        TRegelFall{"UrlMitAbfrage", "https://x.de/?m=a@b.de", V{}},
        TRegelFall{"NachReferenzanfang", "&ampinfo@x.de R&D@x.de &#38a@b.de", V{}},
        TRegelFall{"SchonReferenzen",
                   "&#105;&#110;&#102;&#111;&#64;&#120;&#46;&#100;&#101; a&#64;b.de "
                   "info&#x40;x.de a&commat;b.de",
                   V{}},
        TRegelFall{"AndereAttribute",
                   "<span title=\"a@b.de\" data-mail='c@d.de'><input value=e@f.de>", V{}},
        TRegelFall{"AndererHref", "<a href=\"http://a@b.de/\" data-href=\"mailto:a@b.de\">", V{}},
        TRegelFall{"Skript", "<script>var m = \"a@b.de\"; // c@d.de\n</script>", V{}},
        TRegelFall{"Stil", "<style>/* a@b.de */ p { }</style>", V{}},
        TRegelFall{"Kommentar", "<!-- a@b.de -->", V{}},
        TRegelFall{"Textarea", "<textarea>a@b.de <a href=\"mailto:a@b.de\"></textarea>", V{}},
        TRegelFall{"Xmp", "<xmp>a@b.de</xmp>", V{}},
        TRegelFall{"WertUeberZeilen", "<a href=\"mailto:a@b.de\n\">", V{}}));

INSTANTIATE_TEST_SUITE_P(
    Links, AdressRegel,
    testing::Values(
        TRegelFall{"Doppelt", "<a href=\"mailto:a@b.de\">x</a>", V{"L:mailto:a@b.de"}},
        TRegelFall{"EinfachMitAbfrage", "<a HREF='MailTo:a@b.de?subject=Hi&cc=c@d.de'>x</a>",
                   V{"L:MailTo:a@b.de?subject=Hi&cc=c@d.de"}},
        TRegelFall{"OhneAnfuehrung", "<a href=mailto:a@b.de>x</a>", V{"L:mailto:a@b.de"}},
        TRegelFall{"OhneAnfuehrungAmZeilenende", "<a href=mailto:a@b.de\n>x</a>",
                   V{"L:mailto:a@b.de"}},
        TRegelFall{"LeerraumUmDenWert", "<a href = \" mailto:a@b.de \">x</a>",
                   V{"L:mailto:a@b.de"}},
        TRegelFall{"TagUeberZeilen", "<a class=\"k\"\r\n   href=\"mailto:a@b.de\">x</a>",
                   V{"L:mailto:a@b.de"}},
        TRegelFall{"GroesserImAttribut", "<a title=\"x>y\" href=\"mailto:a@b.de\">x</a>",
                   V{"L:mailto:a@b.de"}},
        TRegelFall{"MitLinktext", "<a href=\"mailto:a@b.de\">a@b.de</a>",
                   V{"L:mailto:a@b.de", "T:a@b.de"}},
        TRegelFall{"Area", "<area shape=rect href=\"mailto:a@b.de\">", V{"L:mailto:a@b.de"}},
        TRegelFall{"VieleTagsAufEinerZeile",
                   "<p><b>x</b> a@b.de <i><a href=\"mailto:c@d.de\">y</a></i><br>e@f.de</p>",
                   V{"T:a@b.de", "L:mailto:c@d.de", "T:e@f.de"}},
        TRegelFall{"SchonCodiert", "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;a@b.de\">",
                   V{}}));

// Fremde Zeichensätze: nichts umwandeln, Bytes über 127 gehören zu Wörtern.
INSTANTIATE_TEST_SUITE_P(
    FremderZeichensatz, AdressRegel,
    testing::Values(
        TRegelFall{"Koi8", "<meta charset=\"koi8-r\">\xC1info@x.de (a@b.de)", V{"T:a@b.de"}},
        TRegelFall{"Koi8Link",
                   "<meta charset=\"koi8-r\"><a href=\"mailto:a@b.de?subject=\xC1\">"
                   "<a href=\"mailto:c@d.de\">",
                   V{"L:mailto:c@d.de"}},
        TRegelFall{"Iso2022JpMitEsc", "<meta charset=\"iso-2022-jp\">\x1B$B$3$s\x1B(B a@b.de", V{}},
        TRegelFall{"GewaehltWindows1252", "<meta charset=\"koi8-r\">\xC1info@x.de", V{},
                   zsWindows1252},
        TRegelFall{"GewaehltUtf8",
                   "post@b\xC3\xBC"
                   "cher.de",
                   V{"T:post@b\xC3\xBC"
                     "cher.de"},
                   zsUTF8}));

// Eine ganze Seite: Ergebnis = Eingabe mit ersetzten Stellen; ein zweiter Lauf ändert nichts.
struct TSeitenFall {
    const char* name;
    std::string seite;
    // Erwartet() searches these strings one after the other, so a wrong order ends in its error
    // text.
    std::vector<std::string> stellen; // der Reihe nach, wie sie in der Seite stehen
    // Handed on to Referenzen(). It matters only where a listed string has bytes over 127, as with
    // the "ü" in the domain of the UTF-8 page.
    bool utf8;
};

void PrintTo(const TSeitenFall& f, std::ostream* os) {
    *os << f.name;
}

// The instantiated cases run as "Seiten/MailSeite", which keeps them apart from the plain
// MailSeite tests below.
class MailSeite : public testing::TestWithParam<TSeitenFall> {};

// Builds the expected page from the input: text between the listed strings is copied unchanged,
// the strings themselves become references. An empty list returns the page as it is.
std::string Erwartet(const TSeitenFall& f) {
    std::string r;
    std::size_t ab = 0;
    for (const std::string& s : f.stellen) {
        const std::size_t p = f.seite.find(s, ab);
        // This text cannot equal a real result, so a typing error in a case shows up as a failure
        // that names the string.
        if (p == std::string::npos) return "Stelle fehlt in der Seite: " + s;
        r += f.seite.substr(ab, p - ab) + Referenzen(s, f.utf8);
        ab = p + s.size();
    }
    return r + f.seite.substr(ab);
}

TEST_P(MailSeite, NurDieAdressenAendernSich) {
    const auto& f = GetParam();
    TCodierOptionen o;
    o.Codierung = cdMail;
    const std::string einmal = SeiteCodieren(f.seite, o);
    EXPECT_EQ(einmal, Erwartet(f));
    // The second run must find nothing new: the "@" of an encoded address is now "&#64;", which
    // the rule does not take for an "@" between two parts.
    EXPECT_EQ(SeiteCodieren(einmal, o), einmal);
}

TEST_P(MailSeite, SchalterDerHtmlCodierungWirkenNicht) {
    const auto& f = GetParam();
    TCodierOptionen o;
    o.Codierung = cdMail;
    // A copy of o, so both runs share the mode and differ only in the three switches set below.
    TCodierOptionen anders = o;
    anders.ZeilenumbruchBleibt = false;
    anders.KommentareLoeschen = true;
    anders.WieOft = 3;
    // Compares two results with each other and not with Erwartet(); the test above already checks
    // the content.
    EXPECT_EQ(SeiteCodieren(f.seite, anders), SeiteCodieren(f.seite, o));
}

INSTANTIATE_TEST_SUITE_P(
    Seiten, MailSeite,
    testing::Values(
        TSeitenFall{
            "Windows1252GemischteZeilenenden",
            "<html><head><title>Kontakt</title>\r\n"
            "<style>a[href^=\"mailto:\"] { color: red }</style>\n"
            "<script>var stelle = \"s@skript.de\"; /* k@kommentar.de */</script></head>\r"
            "<body>\r\n"
            "<!-- alt: alt@verein.de -->\r\n"
            "<p>Schreiben Sie an \xABvorstand@verein.de\xBB oder\r\n"
            "<a class=\"mail\"\r\n"
            "   href=\"mailto:kasse@verein.de?subject=Beitrag&cc=vorstand@verein.de\""
            ">kasse@verein.de</a>.\n"
            "<img src=\"x.png\" alt=\"bild@verein.de\"> http://gast@verein.de/\r\n"
            "<textarea>feld@verein.de</textarea>\r\n"
            "Gr\xFC\xDF"
            "e@verein.de</p></body></html>",
            {"vorstand@verein.de", "mailto:kasse@verein.de?subject=Beitrag", "kasse@verein.de"},
            false},
        TSeitenFall{"Utf8MitBomUndIdn",
                    "\xEF\xBB\xBF<!doctype html><meta charset=utf-8>\n"
                    "<p>\xE2\x80\x9Einfo@b\xC3\xBC"
                    "cher.de\xE2\x80\x9C, "
                    "<a href='MAILTO:post@b\xC3\xBC"
                    "cher.de'>Post</a></p>\n",
                    {"info@b\xC3\xBC"
                     "cher.de",
                     "MAILTO:post@b\xC3\xBC"
                     "cher.de"},
                    true},
        TSeitenFall{"Koi8BleibtImZeichensatz",
                    "<meta charset=\"koi8-r\"><p>\xF0\xD2\xC9\xD7\xC5\xD4: a@b.ru</p>\n",
                    {"a@b.ru"},
                    false},
        TSeitenFall{"OhneAdressen", "<p>Nichts hier, nur a@b und x@y.z.</p>\r\n", {}, false},
        // Der Rest hinter einer Adresse ist keine, weil davor ihr "@" steht; im
        // zweiten Lauf steht dort deren letzte Referenz und zählt als ihr Zeichen.
        TSeitenFall{"RestHinterAdresse",
                    "<p>(a.b+c@x.examc=c@d.de) &#99;d@e.de &#x40;f@g.de &#8364;h@i.de</p>",
                    {"a.b+c@x.examc", "h@i.de"},
                    false},
        // Im zweiten Lauf stehen vor den Punkten die Referenzen der ersten Adresse.
        TSeitenFall{"KlebtHinterPunkten", "<p>a@b.de..c@d.de</p>", {"a@b.de"}, false},
        TSeitenFall{"Leer", "", {}, false}));

// Mit einem Betreff, in dem "&" steht: die Abfrage hinter dem "&" bleibt, wie
// der Mail-Link sie schreibt.
TEST(MailSeite, UndImHrefWieImMailLink) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    // "&amp;" is expected to stay as written, with the target before it and the query part behind
    // it turned into references separately.
    EXPECT_EQ(SeiteCodieren("<a href=\"mailto:a@b.de?subject=x&amp;cc=c@d.de\">", o),
              "<a href=\"" + Referenzen("mailto:a@b.de?subject=x", false) + "&amp;" +
                  Referenzen("cc=c@d.de", false) + "\">");
}

// Referenzen vor einer Zeichensatz-Angabe kurz vor Byte 1024 schöben sie aus
// dem Blick des Browsers: sie kommt nach vorn, wie in der HTML-Codierung.
TEST(MailSeite, ZeichensatzAngabeBleibtInSicht) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    const std::string titel = "<title>" + std::string(970, 'x') + " a@b.de</title>";
    const std::string seite = "<!DOCTYPE html>" + titel + "<meta charset=\"koi8-r\">\xC1";
    // The tag is expected twice: a copy right behind the doctype, and the one at its old place.
    const std::string erwartet = "<!DOCTYPE html><meta charset=\"koi8-r\"><title>" +
                                 std::string(970, 'x') + " " + Referenzen("a@b.de", false) +
                                 "</title><meta charset=\"koi8-r\">\xC1";
    EXPECT_EQ(SeiteCodieren(seite, o), erwartet);
    // With the copy already in front, another run must not add a third.
    EXPECT_EQ(SeiteCodieren(erwartet, o), erwartet);
}

// Ist ein Byte im mailto-Ziel das einzige, das kein UTF-8 ist, läse ein zweiter
// Lauf die codierte Seite als UTF-8: das Ziel bleibt, die übrigen Stellen nicht.
TEST(MailSeite, ZielBleibtWennSonstDerZeichensatzKippte) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    // C3 A4 is valid UTF-8, the E4 in the subject is not, and this one byte makes the page
    // Windows-1252. As "&#228;" it would be gone, and the next run would read C3 A4 as one "ä"
    // instead of two characters.
    const std::string seite = "<p>\xC3\xA4 a@b.de</p><a href=\"mailto:c@d.de?subject=\xE4\">x</a>";
    const std::string einmal = SeiteCodieren(seite, o);
    EXPECT_EQ(einmal, "<p>\xC3\xA4 " + Referenzen("a@b.de", false) +
                          "</p><a href=\"mailto:c@d.de?subject=\xE4\">x</a>");
    EXPECT_EQ(SeiteCodieren(einmal, o), einmal);
    // Mit einem Umlaut im Text bleibt die Seite Windows-1252, das Ziel wird codiert.
    const std::string mitUmlaut = "<p>\xE4</p>" + seite;
    // The E4 in the added paragraph is outside any find and stays in the output, so both the
    // address in the text and the link are found.
    EXPECT_EQ(MailAdressenFinden(mitUmlaut, o).size(), 2u);
}

// Ein gewählter fremder Zeichensatz gilt wie ein deklarierter: nichts wird
// umgewandelt, Bytes über 127 gehören zu Wörtern.
TEST(MailSeite, GewaehlterFremderZeichensatz) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    // The charset is given through the options here, since the page has no meta tag; zsFremd goes
    // together with the name in ZeichensatzName.
    o.Zeichensatz = zsFremd;
    o.ZeichensatzName = "KOI8-R";
    const std::string seite = "<p>\xF0\xD2\xC9 a@b.ru \xC1x@y.ru</p>";
    EXPECT_EQ(SeiteCodieren(seite, o),
              "<p>\xF0\xD2\xC9 " + Referenzen("a@b.ru", false) + " \xC1x@y.ru</p>");
}

TEST(MailSeite, EndetAmErstenNul) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    // The explicit length 13 (6 + 1 + 6) keeps the NUL and the text behind it; without it the
    // constructor would stop at the NUL. The expected output has neither of them.
    const std::string seite("a@b.de\0c@d.de", 13);
    EXPECT_EQ(SeiteCodieren(seite, o), Referenzen("a@b.de", false));
}

// Eine lange Zeile aus lauter "@": jedes wird einmal betrachtet, nichts gefunden.
TEST(MailSeite, VieleAtOhneAdresse) {
    TCodierOptionen o;
    o.Codierung = cdMail;
    // 20000 repeats give 80000 bytes with 40000 "@". No domain here has a dot, so the page must
    // come back unchanged. A scan that ran to the end of the line for every "@" would take
    // quadratic time.
    std::string seite;
    for (int i = 0; i < 20000; ++i)
        seite += "a@b@";
    EXPECT_EQ(SeiteCodieren(seite, o), seite);
}

} // namespace
