// Kommentare zählen nur dort, wo auch ein Browser sie sieht: nicht in Start-Tags,
// nicht in Literalen von JavaScript, nicht in Skripten anderer Typen. Geprüft
// in jedem Modus, den das berührt: das Bereinigen (Vorlauf von js und js2) und
// die HTML-Codierung mit und ohne Löschen der Kommentare.
#include "codierung/codierung.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Cases are filled by position, and four of the five members are strings, so a swapped pair still
// compiles and only shows up as a failed expectation.
struct TFall {
    const char* name;
    std::string eingabe;
    // Text outside tags stays readable here, since cleaning removes comments but writes no
    // references: "a<!-- b --!>c" gives "ac", not "&#97;&#99;".
    std::string bereinigt;     // QuelltextBereinigen
    std::string htmlGeloescht; // HTMLCodieren mit KommentareLoeschen
    std::string html;          // HTMLCodieren ohne
};

// GoogleTest finds this overload by argument lookup, so it has to stay in the namespace of TFall.
// The suite sets no name generator and its tests are merely numbered; the printed name is what
// tells which case failed.
void PrintTo(const TFall& f, std::ostream* os) {
    *os << f.name;
}

// Options not set here keep their defaults. The defaulted third parameter keeps line breaks, so a
// caller has to ask for single-line output explicitly.
std::string Html(const std::string& text, bool loeschen, bool umbruch = true) {
    TCodierOptionen o;
    o.Codierung = cdHTML;
    o.KommentareLoeschen = loeschen;
    o.ZeilenumbruchBleibt = umbruch;
    return HTMLCodieren(text, o);
}

class Browserkommentare : public testing::TestWithParam<TFall> {};

TEST_P(Browserkommentare, JedeCodierung) {
    const auto& f = GetParam();
    // Each function gets the raw input, not the result of the one before, so a failure here does
    // not carry over into the two HTML checks.
    EXPECT_EQ(QuelltextBereinigen(f.eingabe), f.bereinigt);
    EXPECT_EQ(Html(f.eingabe, true), f.htmlGeloescht);
    EXPECT_EQ(Html(f.eingabe, false), f.html);
}

// Skript und Rest der Seite unverändert; nur das "z" danach wird Referenz.
TFall Unveraendert(const char* name, const std::string& skript) {
    // The trailing "z" (code 122) shows that the scanner left the script at the right place. If it
    // took the rest of the page for script, for example after the unclosed quote in
    // EndTagInZeichenkette, "z" would stay a plain letter instead of becoming "&#122;".
    return {name, skript + "z", skript + "z", skript + "&#122;", skript + "&#122;"};
}

INSTANTIATE_TEST_SUITE_P(
    Konstrukte, Browserkommentare,
    testing::Values(
        Unveraendert("SrcMitSchema", "<script src=\"http://x.example/a.js\"></script>"),
        Unveraendert("SrcProtokollrelativ", "<script async src='//x.example/a.js'></script>"),
        Unveraendert("GroesserInAttribut", "<script data-x=\"a>//b\" src=//x/a.js></script>"),
        Unveraendert("StilStartTag", "<style media=\"/*x*/\">p{}</style>"),
        Unveraendert("ZeichenketteMitUrl",
                     "<script>var u = \"https://ssl.example.com/x\";</script>"),
        Unveraendert("EscapeInZeichenkette", "<script>s='it\\'s //x';t=\"\\\"/*\";</script>"),
        Unveraendert("ZeichenketteUeberZeilen", "<script>s=\"a\\\r\n//b\";</script>"),
        Unveraendert("VorlageMitAusdruecken",
                     "<script>t=`a ${b + '//'} /* c */ ${`${d}//`}`;</script>"),
        Unveraendert("RegAusdruck", "<script>if (/^https?:\\/\\//.test(u)) x = /[/*]/g;</script>"),
        Unveraendert("RegAusdruckNachReturn",
                     "<script>function f(s){return /\\/\\//.test(s)}</script>"),
        Unveraendert("EndTagInZeichenkette", "<script>s = \"</script>"),
        Unveraendert("JsonLd", "<script type=\"application/ld+json\">{\"u\": \"http://x/\"} /* n "
                               "*/ // m</script>"),
        Unveraendert("VorlageMitHtml",
                     "<script type=\"text/x-template\"><!-- c --><a href=\"//x\">y</a></script>"),
        Unveraendert("VbScript", "<script language=\"VBScript\">' c // x</script>"),
        TFall{"Division", "<script>a = b / c; // d</script>z", "<script>a = b / c; </script>z",
              "<script>a = b / c; </script>&#122;", "<script>a = b / c; // d</script>&#122;"},
        TFall{"ModulIstJavaScript", "<script type=\"module\">f(); // c</script>z",
              "<script type=\"module\">f(); </script>z",
              "<script type=\"module\">f(); </script>&#122;",
              "<script type=\"module\">f(); // c</script>&#122;"},
        TFall{"VorlageUeberZeilen", "<script>t=`a\r\n// b\r\n`; // c\r\n</script>z",
              "<script>t=`a\r\n// b\r\n`; \r\n</script>z",
              "<script>t=`a\r\n// b\r\n`; \r\n</script>&#122;",
              "<script>t=`a\r\n// b\r\n`; // c\r\n</script>&#122;"},
        TFall{"SternImZeilenkommentar", "<script>//* x </script>c", "<script></script>c",
              "<script></script>&#99;", "<script>//* x </script>&#99;"},
        TFall{"DoppelschraegImBlockkommentar", "<script>/* http://x */ f();</script>z",
              "<script> f();</script>z", "<script> f();</script>&#122;",
              "<script>/* http://x */ f();</script>&#122;"},
        TFall{"VersteckkommentarMitText",
              "<script><!-- hide from old browsers\r\nf();\r\n//--></script>z",
              "<script>\r\nf();\r\n</script>z", "<script>\r\nf();\r\n//--></script>&#122;",
              "<script><!-- hide from old browsers\r\nf();\r\n//--></script>&#122;"},
        TFall{"Cdata", "<script>//<![CDATA[\r\nf();\r\n//]]></script>z",
              "<script>\r\nf();\r\n</script>z", "<script>\r\nf();\r\n</script>&#122;",
              "<script>//<![CDATA[\r\nf();\r\n//]]></script>&#122;"},
        TFall{"KommentarEndeMitAusrufezeichen", "a<!-- b --!>c", "ac", "&#97;&#99;",
              "&#97;<!-- b --!>&#99;"},
        TFall{"LeereKommentare", "a<!-->b<!--->c", "abc", "&#97;&#98;&#99;",
              "&#97;<!-->&#98;<!--->&#99;"}));

// In vorformatiertem Text bleiben leere Zeilen; ohne Zeilenumbruch wird jeder
// Umbruch dort eine Referenz, damit die Seite eine Zeile bleibt.
struct TVorformatFall {
    const char* name;
    std::string eingabe;
    std::string bereinigt;
    std::string html;
    // Inside preformatted elements one CR LF becomes a single "&#10;"; outside them it becomes two
    // spaces, as NachDemEndTag shows.
    std::string htmlEinzeilig;
};

void PrintTo(const TVorformatFall& f, std::ostream* os) {
    *os << f.name;
}

class Vorformatiert : public testing::TestWithParam<TVorformatFall> {};

TEST_P(Vorformatiert, LeereZeilenBleiben) {
    const auto& f = GetParam();
    EXPECT_EQ(QuelltextBereinigen(f.eingabe), f.bereinigt);
    EXPECT_EQ(Html(f.eingabe, false), f.html);
    // No input here contains a comment, so deleting comments must not change the result, and the
    // empty lines in particular must stay.
    EXPECT_EQ(Html(f.eingabe, true), f.html);
    EXPECT_EQ(Html(f.eingabe, false, false), f.htmlEinzeilig);
}

// Lone CR and lone LF each count as a full line break, so "a\r\r\rb" yields three CR LF. Element
// names match regardless of case but only as a whole: "preis" merely begins with "pre", so its
// empty line is dropped.
INSTANTIATE_TEST_SUITE_P(
    Elemente, Vorformatiert,
    testing::Values(TVorformatFall{"Pre", "<pre>a\r\n\r\nb</pre>", "<pre>a\r\n\r\nb</pre>",
                                   "<pre>&#97;\r\n\r\n&#98;</pre>",
                                   "<pre>&#97;&#10;&#10;&#98;</pre>"},
                    TVorformatFall{"TextareaMitAttribut", "<textarea rows=3>\nx\n\n</textarea>",
                                   "<textarea rows=3>\r\nx\r\n\r\n</textarea>",
                                   "<textarea rows=3>\r\n&#120;\r\n\r\n</textarea>",
                                   "<textarea rows=3>&#10;&#120;&#10;&#10;</textarea>"},
                    TVorformatFall{"Listing", "<LISTING>a\r\r\rb</LISTING>",
                                   "<LISTING>a\r\n\r\n\r\nb</LISTING>",
                                   "<LISTING>&#97;\r\n\r\n\r\n&#98;</LISTING>",
                                   "<LISTING>&#97;&#10;&#10;&#10;&#98;</LISTING>"},
                    TVorformatFall{"NachDemEndTag", "<pre>a</pre>\r\n\r\nb", "<pre>a</pre>\r\nb",
                                   "<pre>&#97;</pre>\r\n&#98;", "<pre>&#97;</pre>  &#98;"},
                    TVorformatFall{"AnderesElement", "<preis>a\r\n\r\nb", "<preis>a\r\nb",
                                   "<preis>&#97;\r\n&#98;", "<preis>&#97;  &#98;"}));

// Browser suchen die Zeichensatz-Angabe nur in den ersten 1024 Bytes.
TEST(Zeichensatzangabe, BleibtInDenErstenBytes) {
    // In the source the charset tag starts at byte 230, well inside the limit. Each "x" grows to
    // the six bytes of "&#120;", which would push the tag to 15 + 7 + 1200 + 8 = 1230, so it has
    // to come forward.
    const std::string kopf = "<!DOCTYPE html><title>" + std::string(200, 'x') + "</title>";
    const std::string meta = "<meta charset=\"windows-1252\">";
    const std::string ergebnis = Html(kopf + meta + "<p>y</p>", false);
    // 15 is the length of the doctype and 7 that of "<title>". The tag must follow the doctype
    // directly, because a doctype that is not first no longer counts for the browser.
    EXPECT_EQ(ergebnis.substr(0, 15 + meta.size() + 7), "<!DOCTYPE html>" + meta + "<title>");
    // Bleibt sie ohnehin vorn, kommt nichts hinzu.
    EXPECT_EQ(Html("<meta charset=\"utf-8\"><p>y</p>", false),
              "<meta charset=\"utf-8\"><p>&#121;</p>");
    // Es zählt, wo das Tag beginnt: eine lange Angabe darf über Byte 1024 reichen.
    const std::string lang =
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">";
    // The tag starts at byte 7 + 950 + 8 = 965 and is 67 bytes long, so it ends at 1032, across
    // the limit.
    const std::string seite = "<title>" + std::string(950, 'x') + "</title>" + lang;
    // The front receives the short form with the same charset, not a copy of the long tag: 22
    // bytes plus 7 for "<title>" make 29.
    EXPECT_EQ(Html(seite, false).substr(0, 29), "<meta charset=\"utf-8\"><title>");
    // Hinter einem NUL gehört nichts mehr zur Seite, auch keine Angabe.
    EXPECT_EQ(Html(std::string("x\0", 2) + std::string(1000, 'y') + meta, false), "&#120;");
    // Ohne Doctype ganz vorn.
    const std::string ohne = Html("<title>" + std::string(200, 'x') + "</title>" + meta, false);
    EXPECT_EQ(ohne.substr(0, meta.size() + 7), meta + "<title>");
}

// Beide Skript-Codierungen arbeiten auf der bereinigten Seite.
TEST(Browserkommentare, SkriptCodierungenBehaltenUrlInZeichenkette) {
    // Were the slashes inside the string taken for a comment, everything from them to the end tag
    // would vanish, and both searched sequences with it.
    const std::string seite = "<script>u=\"//x/\";</script>";
    TCodierOptionen o;
    // With default options the letters "u" and "x" stay as they are and the punctuation is
    // escaped.
    EXPECT_NE(JavaScriptCodieren(seite, o).find("u%3D%22%2F%2Fx%2F%22%3B"), std::string::npos);
    // The index into y is the character code: 47 is the slash, 120 "x", 34 the quote and 59 the
    // semicolon.
    EXPECT_NE(JavaScriptCodierenVer2(seite).find("y[47],y[47],y[120],y[47],y[34],y[59]"),
              std::string::npos);
}

} // namespace
