/*
 * Checks how a page's Content Security Policy is read from its meta tags, graded, and widened with
 * hashes so that generated inline scripts may still run. RichtlinieFinden collects the policies of
 * the head into a TRichtlinie, whose lage tells whether scripts already run, need hashes, or
 * cannot be permitted. SeitenskripteErgaenzen can then add the hashes of the page's own cleaned
 * scripts to that object; this has to happen before RichtlinienVorspann writes the tags out again.
 * Tables of cases feed the parameterised fixtures, and single tests cover hashing and the combined
 * steps.
 */
#include "codierung/richtlinie.h"
#include "codierung/skripthash.h"
#include "codierung/skripttag.h"
#include "codierung/textmodell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using enum TRichtlinienLage;

// Bekannte Werte: SHA-256 von "" und "abc", Base64.
TEST(Sha256Quelle, BekannteWerte) {
    // The result carries no single quotes, although a policy needs them around a hash; whoever
    // builds a policy by hand adds them, as Gehasht does.
    EXPECT_EQ(Sha256Quelle(""), "sha256-47DEQpj8HBSa+/TImW+5JCeuQeRkm5NMpJWZG3hSuFU=");
    EXPECT_EQ(Sha256Quelle("abc"), "sha256-ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0=");
}

// Der Browser hasht den Text mit LF statt CR LF: "<script>abc\r\n</script>"
// ergibt den Hash von "abc\n"; fremde Skripte zählen nicht, die Nonce ist egal.
TEST(SkriptHashes, NurEigeneSkripteMitLf) {
    // Sharing SkriptTagAnfang is not enough to count as an own script: the tag with id="x" is
    // skipped. The second own tag has a nonce containing '>', so the first '>' need not end the
    // tag. A lone CR becomes LF as well: "a\rb" is hashed as "a\nb".
    const std::string ergebnis = "<meta charset=\"utf-8\">\r\n<script>fremd</script>" +
                                 SkriptStartTag("") + "abc\r\n</script>" +
                                 std::string(SkriptTagAnfang) + " id=\"x\">fremd</script>" +
                                 SkriptStartTag("<?= $n ?>") + "a\rb</script><noscript>";
    EXPECT_EQ(SkriptHashes(ergebnis),
              (std::vector<std::string>{Sha256Quelle("abc\n"), Sha256Quelle("a\nb")}));
}

// Blockweise dasselbe wie am Stück, wo immer die Grenzen liegen.
TEST(SkriptHashes, BlockgrenzenAnJederStelle) {
    // The '>' in the nonce and the CR LF in the scripts are the places where a block boundary can
    // hurt: inside the start tag, or between CR and LF.
    const std::string tag = SkriptStartTag("n>");
    const std::string ergebnis = "vorn" + tag + "x\r\ny</script>mitte" + tag + "\r\n</script>";
    const std::vector<std::string> ganz = SkriptHashes(ergebnis);
    // Without this check the loop could pass by comparing two empty lists.
    ASSERT_EQ(ganz.size(), 2u);
    // Splits the text into three blocks, [0,a), [a,b) and [b,end). As b starts at a, the middle
    // block is empty on the first inner pass, so empty blocks are covered too.
    for (std::size_t a = 0; a <= ergebnis.size(); ++a)
        for (std::size_t b = a; b <= ergebnis.size(); b += 3) {
            TSkriptHashSenke senke;
            senke.Schreiben(std::string_view(ergebnis).substr(0, a));
            senke.Schreiben(std::string_view(ergebnis).substr(a, b - a));
            senke.Schreiben(std::string_view(ergebnis).substr(b));
            EXPECT_EQ(senke.Hashes(), ganz) << a << " " << b;
            // The offset counts from the start of the whole stream, not of the current block: the
            // first own tag follows the four bytes of "vorn".
            EXPECT_EQ(senke.ErstesSkript(), 4u);
        }
}

struct TBewertung {
    const char* name;
    std::string richtlinie;
    TRichtlinienLage lage;
};

// GoogleTest finds this overload through the argument's namespace and shows the name for a failing
// case; without it the struct would be printed as raw bytes.
void PrintTo(const TBewertung& f, std::ostream* os) {
    *os << f.name;
}

class Bewerten : public testing::TestWithParam<TBewertung> {};

TEST_P(Bewerten, Lage) {
    std::string grund;
    EXPECT_EQ(RichtlinieBewerten(GetParam().richtlinie, grund), GetParam().lage);
    // A reason is given exactly when the policy is rejected; for the other grades grund stays
    // empty.
    EXPECT_EQ(grund.empty(), GetParam().lage != Abgelehnt) << grund;
}

// The directive that governs script elements is script-src-elem, then script-src, then
// default-src; with none of them scripts are unrestricted. 'unsafe-inline' permits inline scripts
// only while no hash, nonce or 'strict-dynamic' stands beside it. An empty list blocks like
// 'none', but 'none' next to another source has no effect, so that list can be extended.
INSTANTIATE_TEST_SUITE_P(
    Richtlinien, Bewerten,
    testing::Values(
        TBewertung{"Self", "script-src 'self'", Erweitern},
        TBewertung{"DefaultSelf", "default-src 'self'; img-src *", Erweitern},
        TBewertung{"NurBilder", "img-src 'self'", Erlaubt},
        TBewertung{"UnsafeInline", "script-src 'self' 'unsafe-inline'", Erlaubt},
        TBewertung{"UnsafeInlineMitHash", "script-src 'unsafe-inline' 'sha256-AAAA'", Erweitern},
        TBewertung{"UnsafeInlineMitNonce", "script-src 'unsafe-inline' 'nonce-abc'", Erweitern},
        TBewertung{"StrictDynamic", "script-src 'unsafe-inline' 'strict-dynamic'", Erweitern},
        TBewertung{"GrossGeschrieben", "SCRIPT-SRC 'UNSAFE-INLINE'", Erlaubt},
        // Die erste von zwei gleichen Direktiven gilt.
        TBewertung{"ErsteGilt", "script-src 'self'; script-src 'unsafe-inline'", Erweitern},
        TBewertung{"ElemVorScript", "script-src 'self'; script-src-elem 'unsafe-inline'", Erlaubt},
        TBewertung{"None", "script-src 'none'", Abgelehnt},
        TBewertung{"DefaultNone", "default-src 'none'; style-src 'self'", Abgelehnt},
        TBewertung{"LeereListe", "script-src ; img-src *", Abgelehnt},
        TBewertung{"NoneMitQuelle", "script-src 'none' 'self'", Erweitern},
        TBewertung{"TrustedTypes", "script-src 'self'; require-trusted-types-for 'script'",
                   Abgelehnt}));

struct TErweiterung {
    const char* name;
    std::string richtlinie;
    std::string erweitert;
};

void PrintTo(const TErweiterung& f, std::ostream* os) {
    *os << f.name;
}

// The trailing underscore keeps the fixture apart from the enumerator Erweitern, which using enum
// brings into this namespace.
class Erweitern_ : public testing::TestWithParam<TErweiterung> {};

TEST_P(Erweitern_, JedesAndereTokenBleibt) {
    EXPECT_EQ(RichtlinieErweitern(GetParam().richtlinie, {"sha256-A", "sha256-B"}),
              GetParam().erweitert);
}

// Only the governing directive grows, and spacing such as the double blanks survives. If only
// default-src exists, it stays as it is, because hashes there would reach beyond scripts; a new
// script-src copies its sources and takes the hashes. The final ';' of that case is reused, not
// doubled.
INSTANTIATE_TEST_SUITE_P(
    Richtlinien, Erweitern_,
    testing::Values(
        TErweiterung{"ScriptSrc", "script-src  'self'  https://x.example; img-src *",
                     "script-src  'self'  https://x.example 'sha256-A' 'sha256-B'; img-src *"},
        TErweiterung{"StrictDynamic", "script-src 'strict-dynamic' 'sha256-P'",
                     "script-src 'strict-dynamic' 'sha256-P' 'sha256-A' 'sha256-B'"},
        TErweiterung{"Elem", "script-src 'self'; script-src-elem 'self'",
                     "script-src 'self'; script-src-elem 'self' 'sha256-A' 'sha256-B'"},
        TErweiterung{"Default", "default-src 'self' 'unsafe-inline' 'strict-dynamic';",
                     "default-src 'self' 'unsafe-inline' 'strict-dynamic'; script-src 'self' "
                     "'unsafe-inline' 'strict-dynamic' 'sha256-A' 'sha256-B'"}));

struct TKopf {
    const char* name;
    std::string seite;
    TRichtlinienLage lage;
    std::string richtlinie; // der ersten gefundenen
};

void PrintTo(const TKopf& f, std::ostream* os) {
    *os << f.name;
}

class Finden : public testing::TestWithParam<TKopf> {};

TEST_P(Finden, ImKopf) {
    const TRichtlinie r = RichtlinieFinden(GetParam().seite);
    EXPECT_EQ(r.lage, GetParam().lage);
    // Pages without a policy have no entry in metas, so the checks below would read past its end.
    if (GetParam().lage == Keine) return;
    ASSERT_FALSE(r.metas.empty());
    EXPECT_EQ(r.metas[0].richtlinie, GetParam().richtlinie);
    // anfang is the first byte of the tag and ende lies one past its '>', so the difference is the
    // length of the whole tag.
    const std::string_view tag =
        std::string_view(GetParam().seite)
            .substr(r.metas[0].anfang, r.metas[0].ende - r.metas[0].anfang);
    EXPECT_TRUE(KleinASCII(tag).starts_with("<meta") && tag.ends_with(">")) << tag;
}

const std::string Meta =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self'\">";

// In the title, "<b>" is plain text and does not end the head, whereas text or a <p> opens the
// body implicitly, and a policy there has no effect. Character references are resolved before
// grading; an unknown one such as &self; leads to rejection with an empty policy text.
INSTANTIATE_TEST_SUITE_P(
    Seiten, Finden,
    testing::Values(
        TKopf{"Kopf", "<!DOCTYPE html>\r\n<html><head><title>a<b></title>" + Meta + "</head>",
              Erweitern, "script-src 'self'"},
        TKopf{"OhneAnfuehrung",
              "<META HTTP-EQUIV=content-security-policy CONTENT=\"default-src 'none'\">", Abgelehnt,
              "default-src 'none'"},
        TKopf{"Referenzen",
              "<meta content=\"script-src &#39;self&#39; &apos;unsafe-inline&apos;\" "
              "http-equiv=\"Content-Security-Policy\">",
              Erlaubt, "script-src 'self' 'unsafe-inline'"},
        TKopf{"UnbekannteReferenz",
              "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src &self;\">",
              Abgelehnt, ""},
        TKopf{"ImKommentar", "<head><!-- " + Meta + " --></head>", Keine, ""},
        TKopf{"ImSkript", "<head><script>var s = '" + Meta + "';</script>", Keine, ""},
        TKopf{"ImNoscript", "<head><noscript>" + Meta + "</noscript>", Keine, ""},
        TKopf{"NachHead", "<head></head>" + Meta, Keine, ""},
        TKopf{"ImBody", "<body>" + Meta, Keine, ""},
        TKopf{"NachText", "<head>Hallo " + Meta, Keine, ""},
        TKopf{"NachAbsatz", "<p>" + Meta, Keine, ""},
        TKopf{"ReportOnly",
              "<meta http-equiv=\"Content-Security-Policy-Report-Only\" content=\"script-src "
              "'none'\">",
              Keine, ""}));

// Eine abgelehnte Richtlinie gewinnt gegen eine, die sich erweitern ließe;
// nach vorn kommen alle, in ihrer Reihenfolge.
TEST(Richtlinie, StrengsteGiltUndAlleKommenNachVorn) {
    const std::string zweite =
        "<meta http-equiv=\"Content-Security-Policy\" content=\"img-src &quot;x&quot;\">";
    const std::string seite = "<head>" + Meta + "\r\n" + zweite + "<title>t</title>";
    const TRichtlinie r = RichtlinieFinden(seite);
    ASSERT_EQ(r.lage, Erweitern);
    ASSERT_EQ(r.metas.size(), 2u);
    // Only the tags themselves are cut; the line break that stood between them remains.
    EXPECT_EQ(OhneRichtlinien(seite, r), "<head>\r\n<title>t</title>");
    // The hash goes only into the policy that restricts scripts. The img-src policy is written
    // back with its quotes still as &quot;, since bare ones would end the attribute.
    EXPECT_EQ(
        RichtlinienVorspann(r, {"sha256-H"}),
        "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'self' "
        "'sha256-H'\">\r\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"img-src &quot;x&quot;\">\r\n");

    const TRichtlinie abgelehnt = RichtlinieFinden(
        seite + "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\">");
    EXPECT_EQ(abgelehnt.lage, Abgelehnt);
    EXPECT_EQ(abgelehnt.grund, "script-src 'none' verbietet jedes Skript");
}

// Eine Richtlinie, die sich nicht erweitern lässt, hält nur die Skript-Modi
// auf; die HTML-Codierung nur, wenn ihr Löschen der Kommentare ein Skript
// ändert, das die Richtlinie über seinen Hash erlaubt.
struct TVerbot {
    const char* name;
    TCodierung codierung;
    bool kommentareLoeschen;
    std::string seite;
    bool verboten;
};

void PrintTo(const TVerbot& f, std::ostream* os) {
    *os << f.name;
}

class Verbietet : public testing::TestWithParam<TVerbot> {};

TEST_P(Verbietet, NurWasDieSeiteBricht) {
    TCodierOptionen o;
    o.Codierung = GetParam().codierung;
    o.KommentareLoeschen = GetParam().kommentareLoeschen;
    // RichtlinieVerbietet returns a text, and an empty one means the encoding may go ahead.
    EXPECT_EQ(RichtlinieVerbietet(GetParam().seite, o).empty(), !GetParam().verboten);
}

const std::string None =
    "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src 'none'\"><p>x";
const std::string MitKommentar = "\nvar a = 1; // eins\n";
const std::string OhneKommentar = "\nvar a = 1;\n";
// Builds a page whose policy permits its script by hash alone, so changing one byte of the script
// would block it. The sample scripts use bare LF, so the hash needs no line-end conversion.
std::string Gehasht(const std::string& skript) {
    return "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src '" +
           Sha256Quelle(skript) + "'\"><script>" + skript + "</script>";
}

// NoneHtml deletes comments too, but its page has no script to break. HtmlOhneKommentar stays
// permitted because deleting leaves "\nvar a = 1;\n", and so its hash, unchanged.
INSTANTIATE_TEST_SUITE_P(
    Modi, Verbietet,
    testing::Values(TVerbot{"NoneJs", cdJavaScript, false, None, true},
                    TVerbot{"NoneJs2", cdJavaScriptVer2, false, None, true},
                    TVerbot{"NoneHtml", cdHTML, true, None, false},
                    TVerbot{"NoneMail", cdMail, false, None, false},
                    TVerbot{"SelfJs", cdJavaScript, false, Gehasht(MitKommentar), false},
                    TVerbot{"HtmlKommentareLoeschen", cdHTML, true, Gehasht(MitKommentar), true},
                    TVerbot{"HtmlKommentareBleiben", cdHTML, false, Gehasht(MitKommentar), false},
                    TVerbot{"HtmlOhneKommentar", cdHTML, true, Gehasht(OhneKommentar), false}));

} // namespace

namespace {

// Das Bereinigen nimmt Kommentare aus dem Skript der Seite; die Richtlinie, die
// das Original über seinen Hash erlaubt, bekommt den Hash der bereinigten Form,
// ein Skript, das sie nicht erlaubt, bekommt nichts.
TEST(Richtlinie, BereinigteSeitenskripteBehaltenIhreErlaubnis) {
    const std::string skript = "\n// Kommentar\nvar a = 1; /* b */\n";
    const std::string fremd = "\n// anders\nvar b = 2;\n";
    const std::string seite =
        "<head><meta http-equiv=\"Content-Security-Policy\" content=\"script-src '" +
        HashQuelle(skript, "sha384") + "'\"><script>" + skript + "</script><script>" + fremd +
        "</script><script src=\"a.js\"></script>";
    TRichtlinie r = RichtlinieFinden(seite);
    ASSERT_EQ(r.lage, Erweitern);
    SeitenskripteErgaenzen(seite, r);
    // The comment line goes together with its line break, while the blank before the block comment
    // stays. The new hash is SHA-256 even though the page used SHA-384, and neither the unlisted
    // script nor the one with src adds an entry.
    EXPECT_EQ(r.metas[0].seitenHashes, std::vector<std::string>{Sha256Quelle("\nvar a = 1; \n")});
    // The order is fixed: the page's own sources, then the hashes passed in, then those of the
    // cleaned page scripts.
    EXPECT_EQ(RichtlinienVorspann(r, {"sha256-E"}),
              "<meta http-equiv=\"Content-Security-Policy\" content=\"script-src '" +
                  HashQuelle(skript, "sha384") + "' 'sha256-E' '" +
                  Sha256Quelle("\nvar a = 1; \n") + "'\">\r\n");
}

} // namespace
