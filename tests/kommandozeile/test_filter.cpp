// Das gebaute Programm als Filter: Bytes hinein, Bytes hinaus.
#include "codierung/javascript.h"
#include "codierung/seite.h"
#include "lauf.h"
#include "plattform/plattform.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using testhilfen::Starten;
using testhilfen::StartenMitCodierwerk;

namespace {

// Drives the command-line program through Starten with arguments and standard input, then compares
// exit code, standard output and standard error with expected values. Two tables of cases run the
// coding modes: Filter against literal bytes, where Skript builds the script frame around
// percent-coded text, and FilterBlockweise against SeiteCodieren called in the test process. Later
// tests call plattform::StandardeingabeLesen directly in child processes, because it works on the
// process-wide descriptor 0, and the child's exit status carries the verdict back. The remaining
// tests cover output that cannot be written and rejected arguments.
std::string Skript(const std::string& zeichenkette) {
    return "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
           "document.write(unescape(\"" +
           zeichenkette + "\"));//-->\r\n</script>" + NoscriptHinweis();
}

struct TFilterFall {
    // Becomes the last part of the test name, so it has to be unique within the table and may hold
    // only letters and digits.
    const char* name;
    std::vector<std::string> argumente;
    std::string eingabe;
    std::string ausgabe;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to describe the
// parameter. Without it a failing case would be described by a dump of the object's bytes.
void PrintTo(const TFilterFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// Serves only the TEST_P below, whose runs are named like
// Modi/Filter.GenauDieBytesDesErgebnisses/Html. The plain TEST(Filter, ...) cases derive from
// testing::Test and merely share the suite name.
class Filter : public testing::TestWithParam<TFilterFall> {};

TEST_P(Filter, GenauDieBytesDesErgebnisses) {
    const auto lauf = Starten(GetParam().argumente, GetParam().eingabe);
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, GetParam().ausgabe);
    // Standard error must stay empty too, so a case whose options cause a warning does not belong
    // in this table.
    EXPECT_EQ(lauf.fehler, "");
}

// The same letter shows both codings: H is 72, hexadecimal 48, so it becomes &#72; in mode html
// and %48 in mode js when chosen by --jeden. With 2 the letters H, l and o of Hallo are coded,
// with 3 only a and o. In the subject, ü is the bytes C3 BC, first written %C3%BC and then turned
// into references character by character, starting with &#37; for the percent sign. Its literal is
// split before the e because a hex escape would take that letter as another digit.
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
        TFilterFall{"HinweisLink",
                    {"--hinweis-link", "https://eigene.de/"},
                    "x",
                    "<script language=\"JavaScript\" type=\"text/javascript\"><!-- \r\n"
                    "document.write(unescape(\"x\"));//-->\r\n</script>"
                    "<noscript>Auf dieser Seite wurde der Quelltext mit <a "
                    "href=\"https://eigene.de/\">Seitenmantel</a> versteckt.<br> Bitte aktivieren "
                    "Sie JavaScript, um sich die Seite anzusehen.<br> Vielen Dank f&uuml;r Ihr "
                    "Verst&auml;ndnis!</noscript>"},
        TFilterFall{"Version",
                    {"--version"},
                    "",
                    "seitenmantel-cli (Seitenmantel) 1.2.1\nSeitenmantel-Projekt. Seitenmantel ist "
                    "Freeware und darf kostenlos benutzt werden;\nVerkauf und Veränderung des "
                    "Programms sind nicht gestattet.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Eine Option ohne Wirkung im Modus: eine Warnung, die Arbeit geschieht trotzdem.
TEST(Filter, WarnungFuerWirkungsloseOption) {
    // The value 1 is valid for -n, so the warning comes from the mode alone. It goes to standard
    // error and leaves the filtered bytes on standard output undisturbed.
    const auto lauf = Starten({"-m", "html", "-n", "1"}, "<p>a</p>");
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, "<p>&#97;</p>");
    EXPECT_EQ(lauf.fehler,
              "seitenmantel-cli: Warnung: --jeden wirkt nur im Modus js; übergangen\n");
}

TEST(Filter, HilfeAufDieStandardausgabe) {
    const auto lauf = Starten({"--help"});
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_TRUE(lauf.ausgabe.starts_with("Aufruf: seitenmantel-cli")) << lauf.ausgabe;
    EXPECT_EQ(lauf.fehler, "");
}

TEST(Filter, GrosseEingabeVollstaendig) {
    // Mehr als ein Leseblock und mehr als ein Pipe-Puffer.
    std::string seite;
    // Each line has 10 bytes, which gives 200000 bytes of input, well above the usual 64 KiB of a
    // Linux pipe. The caller has to feed input and drain output without one blocking the other.
    for (int i = 0; i < 20000; ++i)
        seite += "<p>a</p>\r\n";
    std::string erwartet;
    for (int i = 0; i < 20000; ++i)
        erwartet += "<p>&#97;</p>\r\n";
    // The line break at the very end of the input is not put out in this mode, so the last CR LF
    // is cut: 20000 times 14 bytes less 2 makes 279998.
    erwartet.resize(erwartet.size() - 2);

    const auto lauf = Starten({"-m", "html"}, seite);
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, erwartet);
}

// Das Ergebnis geht blockweise hinaus: eine Seite über viele Blöcke, mit Kopf,
// Rumpf, Kommentaren, Umlauten und einem offenen Tag am Ende, kommt in jedem
// Modus Byte für Byte wie am Stück.
struct TBlockFall {
    const char* name;
    std::vector<std::string> argumente;
    // Must describe the same settings as argumente, since one drives the program and the other the
    // comparison value. A new case needs both sides changed together.
    TCodierOptionen optionen;
};

void PrintTo(const TBlockFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class FilterBlockweise : public testing::TestWithParam<TBlockFall> {};

TEST_P(FilterBlockweise, WieAmStueck) {
    std::string seite = "<!DOCTYPE html>\n<html><head><meta charset=windows-1252></head>\n<body>";
    // The counter makes each round different, so a lost, doubled or swapped block shows up. F6 and
    // DF are single bytes for ö and ß in windows-1252, not UTF-8. The literal ends after DF so
    // that the following e is not read as a hex digit. Altogether the page exceeds one million
    // bytes.
    for (int i = 0; i < 20000; ++i)
        seite += "<p>Gr\xF6\xDF"
                 "e " +
                 std::to_string(i) + "</p><!-- k -->\r\n<script>f(); // z\n</script>";
    seite += "</bod";

    const auto lauf = Starten(GetParam().argumente, seite);
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler, "");
    // Compared inside EXPECT_TRUE, so a mismatch reports just false instead of printing two
    // strings of more than a megabyte.
    EXPECT_TRUE(lauf.ausgabe == SeiteCodieren(seite, GetParam().optionen));
}

// The default arguments stand for a call without further options: -m html corresponds to
// Modus(cdHTML), while -n 3 needs 3 as wieOft. Note that umbruch is inverted against the switch:
// --ohne-zeilenumbruch means false.
TCodierOptionen Modus(TCodierung codierung, std::int32_t wieOft = 0, bool umbruch = true,
                      bool loeschen = false) {
    TCodierOptionen o;
    o.Codierung = codierung;
    o.WieOft = wieOft;
    o.ZeilenumbruchBleibt = umbruch;
    o.KommentareLoeschen = loeschen;
    return o;
}

INSTANTIATE_TEST_SUITE_P(
    Modi, FilterBlockweise,
    testing::Values(TBlockFall{"Js", {"-m", "js"}, Modus(cdJavaScript)},
                    TBlockFall{"JsJedenDritten", {"-n", "3"}, Modus(cdJavaScript, 3)},
                    TBlockFall{"Js2", {"-m", "js2"}, Modus(cdJavaScriptVer2)},
                    TBlockFall{"Html", {"-m", "html"}, Modus(cdHTML)},
                    TBlockFall{"Mail", {"-m", "mail"}, Modus(cdMail)},
                    TBlockFall{"HtmlEinzeiligOhneKommentare",
                               {"-m", "html", "--ohne-zeilenumbruch", "--kommentare-loeschen"},
                               Modus(cdHTML, 0, false, true)}),
    [](const auto& info) { return std::string(info.param.name); });

// Der eingesetzte Blockcodierer erreicht den Filter, und jeder Block wird vor
// dem Schreiben geprüft: ein Block mit NUL-Byte hält die Ausgabe auf, was schon
// hinaus ist, bleibt. Mit --pruefen gilt der Codierer am Stück.
TEST(Filter, EingesetzterBlockcodiererJederBlockGeprueft) {
    TCodierwerk werk;
    // Ignores the page and sends fixed blocks, so finding <p>gut</p> in the output proves that
    // this function ran and not the built-in coder.
    werk.Blockweise = [](std::string_view, const TCodierOptionen&, TSenke& senke) {
        senke.Schreiben("<p>gut</p>");
        // The length must be given: built from the literal alone, the view would end at the NUL
        // and hold only "a", and the block would no longer contain the byte under test.
        senke.Schreiben(std::string_view("a\0b", 3));
    };
    const auto ordner = std::filesystem::current_path();
    const auto blockweise = StartenMitCodierwerk(werk, {}, "<p>x</p>", ordner);
    EXPECT_EQ(blockweise.exitCode, 1);
    EXPECT_EQ(blockweise.ausgabe, "<p>gut</p>");
    EXPECT_EQ(blockweise.fehler, "seitenmantel-cli: Stream-Write-Fehler (Standardausgabe)\n");

    // The same werk is passed again, yet the output is the normal coding with default options. The
    // replaced Blockweise is therefore not used on this path.
    const auto geprueft = StartenMitCodierwerk(werk, {"--pruefen"}, "<p>x</p>", ordner);
    EXPECT_EQ(geprueft.exitCode, 0);
    EXPECT_EQ(geprueft.ausgabe, SeiteCodieren("<p>x</p>", TCodierOptionen{}));
    EXPECT_EQ(geprueft.fehler, "");
}

// Aus einer Pipe wächst der Speicher der Eingabe mehrmals; dabei geht kein Byte
// verloren.
TEST(Filter, PipeUeberMehrereVerdopplungen) {
    std::string erwartet(5 << 20, '\0');
    // The pattern repeats after 23 bytes, which shares no factor with a power of two. A piece lost
    // or moved by such a block size would shift the letters and be noticed.
    for (std::size_t i = 0; i < erwartet.size(); ++i)
        erwartet[i] = static_cast<char>('a' + i % 23);
    int rohr[2];
    ASSERT_EQ(::pipe(rohr), 0);
    // The expected text is built before the fork, so the child holds its own copy and can compare
    // without any further channel.
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    // The child has to close its copy of the write end before reading. Otherwise the pipe would
    // still have a writer, and the read would never see the end of input.
    if (kind == 0) {
        ::close(rohr[1]);
        ::dup2(rohr[0], STDIN_FILENO);
        const auto eingabe = plattform::StandardeingabeLesen();
        ::_exit(eingabe && eingabe->Text() == erwartet ? 0 : 1);
    }
    ::close(rohr[0]);
    std::string_view rest = erwartet;
    while (!rest.empty()) {
        // A write may take fewer bytes than offered, so the rest is advanced by n and not by
        // 70000. The call blocks while the pipe is full and continues as the child reads.
        const ssize_t n = ::write(rohr[1], rest.data(), std::min<std::size_t>(rest.size(), 70000));
        ASSERT_GT(n, 0);
        rest.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(rohr[1]);
    int status = 0;
    // Comes after the parent has closed its write end. In the reverse order the child would wait
    // for the end of input and the parent for the child, forever.
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Eine große Datei hinter der Standardeingabe wird eingeblendet: ab ihrer
// Leseposition, und danach steht die Leseposition am Ende wie nach dem Lesen.
class EingeblendeteEingabe : public testing::Test {
  protected:
    void SetUp() override {
        // 2097229 bytes: the extra 77 keep the size off a page boundary, so the last mapped page
        // is only partly filled by the file.
        inhalt_.resize((2 << 20) + 77);
        for (std::size_t i = 0; i < inhalt_.size(); ++i)
            inhalt_[i] = static_cast<char>('a' + i * 7 % 26);
        // The process id in the name keeps test processes running at the same time from
        // overwriting or removing each other's file.
        pfad_ = std::filesystem::temp_directory_path() /
                ("seitenmantel-eingabe-" + std::to_string(::getpid()));
        const int fd = ::open(pfad_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, inhalt_.data(), inhalt_.size()),
                  static_cast<ssize_t>(inhalt_.size()));
        ::close(fd);
    }
    void TearDown() override { std::filesystem::remove(pfad_); }

    // Im Kind: die Datei als Standardeingabe, ab position gelesen.
    void AlsStandardeingabe(off_t position) const {
        // Opened for writing as well, because the shortening test calls ftruncate on descriptor 0,
        // which fails on a read-only descriptor.
        const int fd = ::open(pfad_.c_str(), O_RDWR);
        // Exit code 3 marks a failed preparation. _exit leaves at once, so the child does not
        // carry on with the test runner it inherited.
        if (fd < 0 || ::dup2(fd, STDIN_FILENO) < 0 || ::lseek(fd, position, SEEK_SET) != position)
            ::_exit(3);
    }

    std::string inhalt_;
    std::filesystem::path pfad_;
};

TEST_F(EingeblendeteEingabe, AbLesepositionBisZumEnde) {
    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        // A mapping can start only at a page boundary, and 1001 is not one. The text must
        // therefore begin inside the first page and hold 2097229 - 1001 = 2096228 bytes.
        AlsStandardeingabe(1001);
        const auto eingabe = plattform::StandardeingabeLesen("gekuerzt\n", 1);
        const bool gleich = eingabe && eingabe->Text() == std::string_view(inhalt_).substr(1001);
        // Moving by 0 from the current position only queries it. The expected value is the full
        // file size, counted from the start of the file and not from 1001.
        const bool amEnde =
            ::lseek(STDIN_FILENO, 0, SEEK_CUR) == static_cast<off_t>(inhalt_.size());
        ::_exit(gleich && amEnde ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Kürzt jemand die Datei, während sie eingeblendet ist, endet das Programm mit
// der Meldung und dem Exit-Code statt an SIGBUS.
TEST_F(EingeblendeteEingabe, GekuerzteDateiEndetMitMeldung) {
    // EXPECT_EXIT runs the block in a child process and matches its standard error. After
    // ftruncate to 0 the mapped pages have no file behind them, so touching them raises SIGBUS;
    // the loop does touch them, and the sum feeds the exit code so that the reads count. Code 3
    // means the preparation failed, 4 or 5 that reading survived. Only 7, the number handed to
    // StandardeingabeLesen, passes.
    EXPECT_EXIT(
        {
            AlsStandardeingabe(0);
            const auto eingabe = plattform::StandardeingabeLesen("Eingabe gekuerzt\n", 7);
            if (!eingabe || ::ftruncate(STDIN_FILENO, 0) != 0) ::_exit(3);
            std::size_t summe = 0;
            for (const char c : eingabe->Text())
                summe += static_cast<unsigned char>(c);
            ::_exit(summe == 0 ? 4 : 5);
        },
        testing::ExitedWithCode(7), "Eingabe gekuerzt");
}

// Eine volle Platte hinter der Standardausgabe ist ein Fehler, kein Erfolg.
class VolleAusgabe : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(VolleAusgabe, ExitCode1MitMeldung) {
    // On Linux, each write to /dev/full fails with "no space left on device", so a full disk can
    // be tested without filling one.
    const auto lauf = Starten(GetParam(), "<p>x</p>", std::filesystem::current_path(), "/dev/full");
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: Stream-Write-Fehler (Standardausgabe)\n");
}

// Three sources of output: a filtered page, a link built from --mail and the version text. Each
// has to report the failed write in the same way.
INSTANTIATE_TEST_SUITE_P(Ausgaben, VolleAusgabe,
                         testing::Values(std::vector<std::string>{"-m", "html"},
                                         std::vector<std::string>{"--mail", "a@b"},
                                         std::vector<std::string>{"--version"}));

class FalscherProgrammaufruf : public testing::TestWithParam<std::vector<std::string>> {};

TEST_P(FalscherProgrammaufruf, EineZeileAufStandardfehlerUndExitCode2) {
    const auto lauf = Starten(GetParam(), "<p>x</p>");
    EXPECT_EQ(lauf.exitCode, 2);
    // Valid input is supplied, yet nothing may come out: wrong arguments must stop the program
    // before any result is written.
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_TRUE(lauf.fehler.starts_with("seitenmantel-cli: ")) << lauf.fehler;
    EXPECT_TRUE(lauf.fehler.ends_with(" (Hilfe: seitenmantel-cli --help)\n")) << lauf.fehler;
    // Together with the checks for start and end, exactly one newline means that the message is a
    // single line.
    EXPECT_EQ(std::count(lauf.fehler.begin(), lauf.fehler.end(), '\n'), 1) << lauf.fehler;
}

// The number 99999999999 consists of digits only but exceeds 2147483647, the largest 32-bit signed
// value, so it covers overflow where abc covers text that is no number.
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
