// Das gebaute Programm als Filter: Bytes hinein, Bytes hinaus.
#include "codierung/javascript.h"
#include "lauf.h"

#include <filesystem>
#include <gtest/gtest.h>

using testhilfen::Starten;

namespace {

std::string Skript(const std::string& zeichenkette) {
    return "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
           "document.write(unescape(\"" +
           zeichenkette + "\"));//-->\r\n</script>" + NoscriptHinweis();
}

struct TFilterFall {
    const char* name;
    std::vector<std::string> argumente;
    std::string eingabe;
    std::string ausgabe;
};

void PrintTo(const TFilterFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class Filter : public testing::TestWithParam<TFilterFall> {};

TEST_P(Filter, GenauDieBytesDesErgebnisses) {
    const auto lauf = Starten(GetParam().argumente, GetParam().eingabe);
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, GetParam().ausgabe);
    EXPECT_EQ(lauf.fehler, "");
}

INSTANTIATE_TEST_SUITE_P(
    Modi, Filter,
    testing::Values(
        TFilterFall{
            "Html", {"--modus", "html"}, "<p>Hallo</p>", "<p>&#72;&#97;&#108;&#108;&#111;</p>"},
        // Zeilenumbrüche bleiben CR LF, am Ende kommt nichts hinzu.
        TFilterFall{"HtmlZeilen", {"-mhtml"}, "a\r\nb", "&#97;\r\n&#98;"},
        TFilterFall{
            "HtmlOhneZeilenumbruch", {"-m", "html", "--ohne-zeilenumbruch"}, "a\nb", "&#97; &#98;"},
        TFilterFall{"HtmlKommentareLoeschen",
                    {"--modus=html", "--kommentare-loeschen"},
                    "x<!--a-->y",
                    "&#120;&#121;"},
        TFilterFall{"JsVorgabe", {}, "<p>Hallo</p>", Skript("%3Cp%3EHallo%3C%2Fp%3E")},
        TFilterFall{"JsJedenZweiten",
                    {"--modus", "js", "--jeden", "2"},
                    "<p>Hallo</p>",
                    Skript("%3Cp%3E%48a%6Cl%6F%3C%2Fp%3E")},
        TFilterFall{
            "JsJedenDritten", {"-n3"}, "<p>Hallo</p>", Skript("%3Cp%3EH%61ll%6F%3C%2Fp%3E")},
        TFilterFall{"StrichIstStandardeingabe", {"-m", "html", "-"}, "<b>x</b>", "<b>&#120;</b>"},
        TFilterFall{"Mail",
                    {"--mail", "a@b"},
                    "",
                    "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;\">"
                    "&#97;&#64;&#98;</a>"},
        TFilterFall{
            "MailBeschreibungUncodiert",
            {"--mail=a@b", "--beschreibung", "<b>Mail</b>", "--beschreibung-nicht-codieren"},
            "",
            "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;\">"
            "<b>Mail</b></a>"},
        // Betreff mit Umlauten und "&": als UTF-8 prozentcodiert, dann Referenzen.
        TFilterFall{"MailMitBetreff",
                    {"--mail", "a@b", "--betreff",
                     "Gr\xC3\xBC\xC3\x9F"
                     "e & Co",
                     "--beschreibung-nicht-codieren", "--beschreibung", "x"},
                    "",
                    "<a href=\"&#109;&#97;&#105;&#108;&#116;&#111;&#58;&#97;&#64;&#98;&#63;&#115;"
                    "&#117;&#98;&#106;&#101;&#99;&#116;&#61;&#71;&#114;&#37;&#67;&#51;&#37;&#66;"
                    "&#67;&#37;&#67;&#51;&#37;&#57;&#70;&#101;&#37;&#50;&#48;&#37;&#50;&#54;&#37;"
                    "&#50;&#48;&#67;&#111;\">x</a>"},
        // Nur die Adresse ändert sich; jedes Zeilenende bleibt, wie es war.
        TFilterFall{"ModusMail",
                    {"--modus", "mail"},
                    "<p>\xE4 a@b.de</p>\r\n<a href='mailto:c@d.de'>\nx</a>\r",
                    "<p>\xE4 &#97;&#64;&#98;&#46;&#100;&#101;</p>\r\n<a href='&#109;&#97;&#105;"
                    "&#108;&#116;&#111;&#58;&#99;&#64;&#100;&#46;&#100;&#101;'>\nx</a>\r"},
        TFilterFall{"ModusMailOhneAdresse", {"-m", "mail"}, "<p>a\nb</p>", "<p>a\nb</p>"},
        TFilterFall{"Version", {"--version"}, "", "Seitenmantel 1.2.1\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Filter, HilfeAufDieStandardausgabe) {
    const auto lauf = Starten({"--help"});
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_TRUE(lauf.ausgabe.starts_with("Aufruf: seitenmantel-cli")) << lauf.ausgabe;
    EXPECT_EQ(lauf.fehler, "");
}

TEST(Filter, GrosseEingabeVollstaendig) {
    // Mehr als ein Leseblock und mehr als ein Pipe-Puffer.
    std::string seite;
    for (int i = 0; i < 20000; ++i)
        seite += "<p>a</p>\r\n";
    std::string erwartet;
    for (int i = 0; i < 20000; ++i)
        erwartet += "<p>&#97;</p>\r\n";
    erwartet.resize(erwartet.size() - 2);

    const auto lauf = Starten({"-m", "html"}, seite);
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, erwartet);
}

// Eine volle Platte hinter der Standardausgabe ist ein Fehler, kein Erfolg.
class VolleAusgabe : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VolleAusgabe, ExitCode1MitMeldung) {
    const auto lauf = Starten(GetParam(), "<p>x</p>", std::filesystem::current_path(), "/dev/full");
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: Stream-Write-Fehler (Standardausgabe)\n");
}

INSTANTIATE_TEST_SUITE_P(Ausgaben, VolleAusgabe,
                         testing::Values(std::vector<std::string>{"-m", "html"},
                                         std::vector<std::string>{"--mail", "a@b"},
                                         std::vector<std::string>{"--version"}));

class FalscherProgrammaufruf : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FalscherProgrammaufruf, EineZeileAufStandardfehlerUndExitCode2) {
    const auto lauf = Starten(GetParam(), "<p>x</p>");
    EXPECT_EQ(lauf.exitCode, 2);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_TRUE(lauf.fehler.starts_with("seitenmantel-cli: ")) << lauf.fehler;
    EXPECT_TRUE(lauf.fehler.ends_with(" (Hilfe: seitenmantel-cli --help)\n")) << lauf.fehler;
    EXPECT_EQ(std::count(lauf.fehler.begin(), lauf.fehler.end(), '\n'), 1) << lauf.fehler;
}

INSTANTIATE_TEST_SUITE_P(Aufrufe, FalscherProgrammaufruf,
                         testing::Values(std::vector<std::string>{"--modus", "xml"},
                                         std::vector<std::string>{"--jeden", "abc"},
                                         std::vector<std::string>{"--jeden", "99999999999"},
                                         std::vector<std::string>{"--mail", ""},
                                         std::vector<std::string>{"--gibtsnicht"}));

TEST(FalscherProgrammaufruf, MeldungImWortlaut) {
    const auto lauf = Starten({"-m", "xml"});
    EXPECT_EQ(lauf.fehler,
              "seitenmantel-cli: unbekannter Modus „xml“ (erlaubt: js, html, js2, mail) "
              "(Hilfe: seitenmantel-cli --help)\n");
}

} // namespace
