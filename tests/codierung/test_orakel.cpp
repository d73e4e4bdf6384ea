// Die Entscheidungen der Scanner, verglichen mit einem langsamen Scanner, der
// die Regeln Byte für Byte befolgt (tests/orakel/): Beide berechnen, was
// Bereinigen und HTML-Codierung aus einer Seite machen, Byte für Byte.
#include "orakel.h"

#include "codierung/ausgabe.h"
#include "codierung/bereinigen.h"
#include "codierung/codierung.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Joins all blocks into one string, so blockwise output can be compared with the oracle's result
// no matter where the engine cuts it.
class TSammler final : public TSenke {
  public:
    // The bytes are copied at once, so the view need not stay valid after the call.
    void Schreiben(std::string_view block) override { text.append(block); }
    std::string text;
};

// Sets every option the comparison depends on. The two parameters are the same switches the oracle
// receives, so both sides must be given equal values.
TCodierOptionen HtmlOptionen(bool umbruch, bool loeschen) {
    TCodierOptionen o;
    o.Codierung = cdHTML;
    o.Zeichensatz = zsWindows1252;
    o.ZeilenumbruchBleibt = umbruch;
    o.KommentareLoeschen = loeschen;
    return o;
}

// Erwartung des Orakels für die HTML-Codierung, mit der Zeichensatz-Angabe vorn.
std::string HtmlErwartet(std::string_view text, bool umbruch, bool loeschen, unsigned abw) {
    // The oracle delivers only the coded page; the next call then adjusts that string in place,
    // using the source text to find the charset declaration.
    std::string erwartet = orakel::HtmlCodieren(text, umbruch, loeschen, abw);
    ZeichensatzVornHalten(text, erwartet);
    return erwartet;
}

// Stelle und Umgebung des ersten Unterschieds, lesbar.
std::string Unterschied(std::string_view was, std::string_view soll, std::string_view ist) {
    // Callers come here only with unequal strings. If one is a prefix of the other, the loop stops
    // at the shorter length: for "ab" and "abc" the difference is reported at 2.
    std::size_t i = 0;
    while (i < soll.size() && i < ist.size() && soll[i] == ist[i])
        ++i;
    const auto stueck = [i](std::string_view t) {
        // Shows up to 20 bytes of context before the difference, 50 bytes in all. For i = 25 the
        // excerpt starts at 5, for i = 7 at 0. Since i never exceeds either length, substr cannot
        // throw.
        const std::size_t ab = i > 20 ? i - 20 : 0;
        std::string s;
        for (const char c : t.substr(ab, 50))
            s += c == '\r' ? "\\r"s : c == '\n' ? "\\n"s : std::string(1, c);
        return s;
    };
    return std::string(was) + ": erster Unterschied an " + std::to_string(i) + "\n  Orakel: " +
           stueck(soll) + "\n  Engine: " + stueck(ist);
}

// Vergleicht Bereinigen und die HTML-Codierung in allen vier Einstellungen; mit
// block auch blockweise in Blöcken dieser Größe. Leer, wenn alles gleich ist.
std::string Vergleichen(std::string_view text, std::size_t block = 0,
                        unsigned abw = orakel::BekannteAbweichungen) {
    // Computed once and used for both the whole and the blockwise run, so a match in both also
    // proves that the two runs of the engine agree.
    const std::string bereinigt = orakel::Bereinigen(text, abw);
    // The first difference ends the comparison. Later stages are not reached, so a fault in the
    // cleaning step can hide one in the HTML coding until it is gone.
    if (const std::string ist = QuelltextBereinigen(text); ist != bereinigt)
        return Unterschied("Bereinigen", bereinigt, ist);
    // Zero means no blockwise run. Otherwise the same text goes through the engine again, this
    // time through a stage that passes its output on to the collector.
    if (block != 0) {
        TSammler s;
        intern::TSenkenStufe stufe(s);
        intern::QuelltextBereinigen(text, stufe, block);
        if (s.text != bereinigt) return Unterschied("Bereinigen blockweise", bereinigt, s.text);
    }
    // Two switches give four combinations, each with its own expectation. The text in wie names
    // the combination, so a failure tells which one broke.
    for (const bool umbruch : {true, false})
        for (const bool loeschen : {false, true}) {
            // The deviations in abw apply here as they do to the cleaning above; the engine's
            // result does not depend on them, only the oracle's does.
            const std::string erwartet = HtmlErwartet(text, umbruch, loeschen, abw);
            const TCodierOptionen o = HtmlOptionen(umbruch, loeschen);
            const std::string wie = std::string("HTML") + (umbruch ? " mit Umbrüchen" : "") +
                                    (loeschen ? " ohne Kommentare" : "");
            if (const std::string ist = HTMLCodieren(text, o); ist != erwartet)
                return Unterschied(wie, erwartet, ist);
            if (block != 0) {
                TSammler s;
                HTMLCodieren(text, o, s, block);
                if (s.text != erwartet) return Unterschied(wie + " blockweise", erwartet, s.text);
            }
        }
    return {};
}

// Formen, an denen Scanner leicht irren: Kommentarformen, Tags mit Werten,
// Skriptdaten mit Masken, Literale, Rohtext, fremder Inhalt, Zeilenumbrüche
// an jeder Stelle eines Tokens.
const char* const Formen[] = {
    "a<!--b-->c",
    "a<!-->b<!--->c<!---->d<!--!>e-->f<!-- x --!>g",
    "a<!-- b\r\n c -->d\r\ne",
    "-->x<!--",
    "<!x>a<?y>b</1>c</>d</ x>e<!",
    "<p title=\"<!--\">x</p><p>y</p>-->z<!--k-->",
    "<p title='a><script>'>//b</p><!--k-->",
    "<p title=\"a\r\n<!-- b\">c<!--k-->",
    "<a b=c\"d>e\" f='>'>g<!--h-->",
    "<a =\"x>\">y<!--z-->",
    "<p\r\nclass=x\r\n>a<!--b-->",
    "a < b\r\nc > d e",
    "<script>a=1</script>b",
    "<script>a=1</script >\r\n<p>b</p>",
    "<script>a=1</SCRIPT\r\n>//b<!--c-->",
    "<script>a=1</script foo>//b<!--c-->",
    "<scripts>a//b</scripts><!--c-->",
    "<script>x=1; // note</script>after",
    "<script>x=1; // note</SCRIPT>after",
    "<script>a // b // c</script>d",
    "<script>s='a//b';</script>z",
    "<script>// a */ b </script>c",
    "<script>a/*b*/c/*d\r\ne*/f</script>",
    "<script>/*a*/*b*/</script>",
    "<script>/* a\r\n</script>\r\nx\r\n<script>*/y</script>",
    "<script language=\"JavaScript\">\r\n<!--\r\ncode // comment\r\n//-->\r\n</script>",
    "<script><!--\r\na(); // b\r\n//--></script>",
    "<script><!--\r\ndocument.write(\"<script>a//b</script>\"); /* c */\r\n"
    "//--></script><p>d</p><!--e--><script>f//g\r\n</script>",
    "<script><!--><script></script>x<!--y-->",
    "<script><!--->x</script>y<!--z-->",
    "<script>\"<!--\"; \"<script>\"; </script>x</script>y//z",
    "<script>a*/'/;t='//k'</script>",
    "<script>{}/'/;t='//k'</script>",
    "<script>(a)/'/;t='//k'</script>",
    "<script>\"a\"in/'/;t='//k'</script>",
    "<script>/x/ /'/;t='//k'</script>",
    "<script>return/'/;t='//k'</script>",
    "<script>x.return /'/;t='//k'</script>",
    "<script>`a${ {b:'//'}[c] }//${d}`/'/;t='//k'</script>",
    "<script>t=`a\r\n// b\r\n${`${c}//`}`; // c\r\n</script>z",
    "<script>s='x\\\r\n//'/'/;t='//k'</script>",
    "<script>s='x\\\r\n\r\n//k'</script>",
    "<script>r=/a\\\r\n//k</script>",
    "<script>r=/[/]/g; // k\r\n</script>",
    "<script>\"a\"<b//k\r\n</script>",
    "<script>'a'/*k*/+/'/;t='//k'</script>",
    "<script>a\r\n<!-- b\r\nc --> d //e\r\n</script>",
    "<script type=\"application/ld+json\">{\"u\": \"http://x/\"} /* n */ // m</script>",
    "<script type=\"text/x-template\"><!-- c --><a href=\"//x\">y</a></script>",
    "<script language=\"VBScript\">' c // x</script>",
    "<script type=\"module\">f(); // c</script>z",
    "<script type=\"\" language=vbscript>f(); // c</script>z",
    "<script src=\"//x/a.js\" data-x='>'>//k\r\n</script>",
    "<script\r\ntype=text/plain\r\n>//k</script>",
    "<style>p{}/* c */q{}</style>",
    "<style><!-- p{} --></style><!--x-->",
    "<style media=\"/*x*/\">a/*b*/*c*/d</style>",
    "<style>a</style\r\n>/*b*/<!--c-->",
    "<svg><style>/*a*/</style></svg><!--b-->c",
    "<svg></svg><style>/*a*/b</style>",
    "<svg/><style>/*a*/</style>",
    "<svg><p>a</p><style>/*b*/</style>",
    "<svg><foreignObject><style>/*a*/</style></foreignObject><style>/*b*/</style></svg>",
    "<math><mi><script>//a\r\n</script></mi><script>//b\r\n</script></math>",
    "<math><svg><desc><style>/*a*/</style></desc></svg></math><style>/*b*/</style>",
    "<svg><svg></svg><style>/*a*/</style></svg><style>/*b*/</style>",
    "<svg></p><style>/*a*/</style>",
    "<pre><svg></pre><style>/*a*/</style>",
    "<xmp><!--a--></xmp><textarea><!--b--></textarea><title>/*c*/</title><!--d-->",
    "<title>a<!--b</title><!--c-->",
    "<iframe><script>//a</iframe><noembed>b</noembed><noframes>c</noframes><!--d-->",
    "<plaintext><!--a--></plaintext><noscript>b",
    "x<noscript>no</noscript>y<NOSCRIPT>n</NoScript>z",
    "<noscript class=a>no</noscript>y",
    "<script>'<noscript>'</script>y</noscript>z",
    "<!--<noscript>-->a</noscript>b",
    "<noscript><script>// x\r\nabc</noscript>d",
    "<a title=\"<noscript>\"><script>//k\r\n</script>",
    "<pre>a\r\n\r\nb</pre>\r\n\r\nc",
    "<textarea rows=3>\nx\n\n</textarea>\n\ny",
    "<LISTING>a\r\r\rb</LISTING>",
    "<pre><p\r\n\r\nclass=x>a</pre>",
    "<xmp>a\r\n\r\n</xmp>",
    "<preis>a\r\n\r\nb",
    "&amp; &x;y &#65 z;<a href='x?a=1&b=2'>L</a> &",
    "<b>fett</b>\r\n<!-- nur Kommentar -->\r\n<i>x</i>",
    "<script>f(); // c </script> y\r\nz",
    "<script>\r\nu = 'a//b'; v = 1;\r\n</script>",
    "<script>a</script><script>b</script>\r\n\r\nc",
    "\xEF\xBB\xBF" "a<meta charset=\"utf-8\">b",
};

// Block size 1 is the hardest case for state kept across blocks, as every token longer than one
// byte then spans several. EXPECT instead of ASSERT lets one run report all failing forms, and
// comparing with an empty string prints the description of the difference.
TEST(Orakel, FormenWieDieEngine) {
    for (const char* form : Formen) {
        SCOPED_TRACE(form);
        EXPECT_EQ(Vergleichen(form, 1), "");
    }
}

// Dieselben Formen mit jedem Zeilenende an jeder Stelle: Tokens, Tags,
// Literale und Kommentare über Zeilen und Grenzen von Blöcken hinweg.
TEST(Orakel, FormenMitUmbruechenAnJederStelle) {
    // The forms are C strings and end at the first NUL, so pages containing one cannot be listed
    // there; they need a std::string, as the deviation cases below use.
    for (const char* form : Formen) {
        const std::string f = form;
        // The break goes only between two bytes, never before the first or after the last. The
        // first form has 10 bytes, so k runs from 1 to 9 and two kinds of line end give 18 pages.
        // At k = 3 the break splits the comment opener itself, and both scanners must then agree
        // on what is left.
        for (std::size_t k = 1; k < f.size(); ++k)
            for (const char* umbruch : {"\r\n", "\n"}) {
                const std::string text = f.substr(0, k) + umbruch + f.substr(k);
                SCOPED_TRACE(text);
                // Stops at the first failure, since one fault would otherwise be repeated for many
                // positions of many forms.
                ASSERT_EQ(Vergleichen(text), "");
            }
    }
}

// Zufällige Seiten aus Bausteinen, die Regionen öffnen, schließen und stören.
std::string ZufallsSeite(std::mt19937& zufall) {
    // Pages are drawn by index from this list, so adding, removing or moving an entry changes the
    // pages that a given seed produces. The last entry needs the string suffix; as a plain literal
    // it would be empty.
    static const std::vector<std::string> bausteine = {
        "<script>", "</script>", "</SCRIPT >", "<script type=\"text/x-t\">", "<script language=js>",
        "<style>", "</style>", "<!--", "-->", "--!>", "<!-->", "<!--->", "//", "/*", "*/", "/",
        "'", "\"", "`", "${", "}", "{", "\\", "<", ">", "=", "<p>", "</p>", "<a href='", "<b c=",
        "<pre>", "</pre>", "<listing>", "<xmp>", "</xmp>", "<title>", "</title>", "<textarea>",
        "</textarea>", "<iframe>", "</iframe>", "<plaintext>", "<svg>", "</svg>", "<svg/>",
        "<math>", "</math>", "<mi>", "</mi>", "<foreignObject>", "</foreignObject>", "<desc>",
        "<noscript>", "</noscript>", "<!x", "<?", "</1", "&", ";", "&amp;", " ", "\t", "\r\n",
        "\n", "\r", "\r\n\r\n", "x", "return", "in ", "(", ")", "a=", "+", "*", "-", "!", "[", "]",
        "</", "<!DOCTYPE html>", "\xE4", "\0"s};
    std::string seite;
    // Draws 1 to 40 pieces. The page can hold fewer, and even be empty, because a skipped NUL is
    // not drawn again.
    const std::size_t n = 1 + zufall() % 40;
    for (std::size_t i = 0; i < n; ++i) {
        // Taking the remainder directly, not a standard distribution, keeps the pages equal on
        // every platform: the generator's sequence is fixed by the C++ standard, that of the
        // distributions is not.
        const std::string& b = bausteine[zufall() % bausteine.size()];
        // Der NUL beendet die Seite: nur selten.
        if (b == "\0"s && zufall() % 4 != 0) continue;
        seite += b;
    }
    return seite;
}

TEST(Orakel, ZufallsSeitenWieDieEngine) {
    // A fixed seed gives the same 4000 pages in every run. The generator runs on from page to
    // page, so a single page cannot be rebuilt from its number alone; the trace below therefore
    // prints the page itself.
    std::mt19937 zufall(2701);
    for (int i = 0; i < 4000; ++i) {
        const std::string seite = ZufallsSeite(zufall);
        SCOPED_TRACE(seite);
        // Every eighth page is also run blockwise, with sizes cycling through 1 to 7: page 0 gets
        // 1, page 8 gets 2, page 48 gets 7, page 56 gets 1 again. The other pages pass 0 and run
        // only in one piece.
        ASSERT_EQ(Vergleichen(seite, i % 8 == 0 ? 1 + i % 7 : 0), "") << "Seite " << i;
    }
}

// Wo die Engine vom Browser abweicht: je Abweichung die kleinste Form, mit
// dem, was nach den Regeln des Browsers herauskommen muss (die Regionen wie
// parse5 sie findet; Kommentare von Skripten und Stilen wie JavaScript und
// CSS sie lesen). Das Orakel bildet die Engine darin nur nach, wenn die
// Abweichung gesetzt ist; wird die Engine berichtigt, schlägt der letzte
// Vergleich fehl, und die Abweichung fällt aus orakel.h weg.
struct TAbweichungsFall {
    const char* name;
    // The bit that is cleared to make the oracle follow the browser in this one point. Cases
    // outside the parameterised suite leave it at 0, where it is not read.
    unsigned abweichung;
    // A std::string, because one case contains a NUL in the middle.
    std::string eingabe;
    // For a known deviation this is the browser's result, which the engine does not yet deliver;
    // for the corrected forms it is what the engine itself must return.
    std::string bereinigt;     // QuelltextBereinigen
    std::string htmlGeloescht; // HTMLCodieren mit Umbrüchen, ohne Kommentare
};

void PrintTo(const TAbweichungsFall& f, std::ostream* os) {
    *os << f.name;
}

std::string Mal(std::string_view s, std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < n; ++i)
        t += s;
    return t;
}

class BekannteAbweichung : public testing::TestWithParam<TAbweichungsFall> {};

TEST_P(BekannteAbweichung, OrakelFolgtDemBrowserUndKenntDieEngine) {
    const auto& f = GetParam();
    // Clears only the bit of this case. The other deviations stay set, so a difference from the
    // engine can come from this one alone.
    const unsigned browser = orakel::BekannteAbweichungen & ~f.abweichung;
    // The next two checks hold the oracle against results written by hand, without the engine.
    // They guard the oracle itself, which the other comparisons take as their measure.
    EXPECT_EQ(orakel::Bereinigen(f.eingabe, browser), f.bereinigt);
    EXPECT_EQ(orakel::HtmlCodieren(f.eingabe, true, true, browser), f.htmlGeloescht);
    // With all known deviations set, the oracle must reproduce the engine exactly, in one piece
    // and in blocks of one byte.
    EXPECT_EQ(Vergleichen(f.eingabe, 1), "");
    // Turned round on purpose: here a difference is required. It also catches a case whose input
    // does not trigger its deviation at all.
    EXPECT_NE(Vergleichen(f.eingabe, 0, browser), "") << "Die Engine folgt hier dem Browser.";
}

// Früher abweichende Formen, in denen die Engine jetzt dem Browser folgt: ein
// offener Kommentar im Stil endet mit dessen End-Tag (sonst verlor die Seite
// alles dahinter), "/*/" ist erst der Anfang eines Kommentars, und End-Tags
// liest sie mit Attributen wie Start-Tags.
TEST(Orakel, BerichtigteFormenWieImBrowser) {
    // Expected values are written out by hand. In the first row the open comment is dropped up to
    // the end tag, which stays, and the "b" behind it becomes reference 98. In the last row the
    // single line feeds inside the end tag come out as carriage return plus line feed.
    const TAbweichungsFall faelle[] = {
        {"StilKommentarUeberEndTag", 0, "<style>/* a </style>b", "<style></style>b",
         "<style></style>&#98;"},
        {"StilKommentarImEndTag", 0, "<style>p{}</style a=\"/*\">b", "<style>p{}</style a=\"/*\">b",
         "<style>p{}</style a=\"/*\">&#98;"},
        {"KommentarSchlussImAnfangSkript", 0, "<script>/*/ x */y</script>", "<script>y</script>",
         "<script>y</script>"},
        {"KommentarSchlussImAnfangStil", 0, "<style>/*/ p{} */q{}</style>", "<style>q{}</style>",
         "<style>q{}</style>"},
        {"RcdataEndTagMitWert", 0, "<title>x</title a=\"<!--\">y<!--z-->w",
         "<title>x</title a=\"<!--\">yw", "<title>&#120;</title a=\"<!--\">&#121;&#119;"},
        {"SkriptEndTagMitWert", 0, "<script>a</script a=\">\">b<!--c-->",
         "<script>a</script a=\">\">b", "<script>a</script a=\">\">&#98;"},
        {"SkriptStartTagUeberZeilen", 0, "<script a=b\r\nc=\">\">//k</script>",
         "<script a=b\r\nc=\">\"></script>", "<script a=b\r\nc=\">\"></script>"},
        {"StilEndTagUeberZeilen", 0, "<style>p{}</style\na=\">\"\n>b<!--c-->",
         "<style>p{}</style\r\na=\">\"\r\n>b", "<style>p{}</style\r\na=\">\"\r\n>&#98;"},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(QuelltextBereinigen(f.eingabe), f.bereinigt);
        // Only comment removal is switched on; everything else keeps its default, unlike in
        // HtmlOptionen.
        TCodierOptionen optionen;
        optionen.KommentareLoeschen = true;
        EXPECT_EQ(HTMLCodieren(f.eingabe, optionen), f.htmlGeloescht);
        // The fixed strings cover one setting; this adds all four and the blockwise run, with the
        // oracle as the measure.
        EXPECT_EQ(Vergleichen(f.eingabe, 1), "");
    }
}

using namespace orakel;

// The strings show the browser's result. In AusbruchBisZurHtmlEbene the paragraph leaves only the
// inner svg, so the style after desc is still foreign content: its text is no comment, stays when
// cleaned, and is coded as references 47, 42, 97, 42, 47. In LangerTyp the type is not a
// JavaScript one because of the "x" behind 40 spaces, so the script's text must stay untouched. A
// new case needs its own bit and an input that triggers no other deviation, or the check for a
// difference proves nothing about it.
INSTANTIATE_TEST_SUITE_P(
    Engine, BekannteAbweichung,
    testing::Values(
        TAbweichungsFall{"LeeresSvgUeberZeilen", kLeeresSvgNurAufEinerZeile,
                         "<svg\r\n/><style>/*a*/</style>", "<svg\r\n/><style></style>",
                         "<svg\r\n/><style></style>"},
        TAbweichungsFall{"MaskeHinterNul", kMaskeHinterNul, "<script>a//b\0<!--<script>"s,
                         "<script>a\r\n", "<script>a"},
        TAbweichungsFall{"FontVerlaesstSvg", kFontOhneAusbruch,
                         "<svg><font color=red><style>/*a*/</style>",
                         "<svg><font color=red><style></style>",
                         "<svg><font color=red><style></style>"},
        TAbweichungsFall{"SpracheMitLeerzeichen", kTypUngenau,
                         "<script language=\" javascript\">a//k</script>",
                         "<script language=\" javascript\">a//k</script>",
                         "<script language=\" javascript\">a//k</script>"},
        TAbweichungsFall{"LangerTyp", kTypUngenau,
                         "<script type=\"text/javascript" + Mal(" ", 40) + "x\">a//k</script>",
                         "<script type=\"text/javascript" + Mal(" ", 40) + "x\">a//k</script>",
                         "<script type=\"text/javascript" + Mal(" ", 40) + "x\">a//k</script>"},
        TAbweichungsFall{"CdataInSvg", kCdataAlsKommentar, "<svg><![CDATA[a>b<!--c]]>d-->e</svg>",
                         "<svg><![CDATA[a>b<!--c]]>d-->e</svg>",
                         "<svg><![CDATA[a>b<!--c]]>&#100;&#45;&#45;&#62;&#101;</svg>"},
        TAbweichungsFall{"AusbruchBisZurHtmlEbene", kAusbruchGanzHinaus,
                         "<svg><desc><svg><p></p></desc><style>/*a*/</style>",
                         "<svg><desc><svg><p></p></desc><style>/*a*/</style>",
                         "<svg><desc><svg><p></p></desc><style>&#47;&#42;&#97;&#42;&#47;</style>"},
        TAbweichungsFall{"AnnotationXmlMitHtml", kAnnotationXmlOhneHtml,
                         "<math><annotation-xml encoding=\"text/html\"><style>/*a*/</style>",
                         "<math><annotation-xml encoding=\"text/html\"><style></style>",
                         "<math><annotation-xml encoding=\"text/html\"><style></style>"},
        TAbweichungsFall{"TiefesSvg", kHoechstens64Ebenen,
                         Mal("<svg>", 65) + "<title><style>/*a*/</style>",
                         Mal("<svg>", 65) + "<title><style></style>",
                         Mal("<svg>", 65) + "<title><style></style>"}));

} // namespace
