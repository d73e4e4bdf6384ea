// Das gebaute Programm auf Dateien und Ordnern.
#include "codierung/skripthash.h"
#include "dateien/dateien.h"
#include "dateien/ordnerlauf.h"
#include "hilfen.h"
#include "kommandozeile/kommandozeile.h"
#include "lauf.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::Starten;
using testhilfen::StartenMitTerminal;
using testhilfen::TTempOrdner;

namespace {

// Ein kleiner Webauftritt: Seiten in allen Schreibweisen der Endung, andere
// Dateien, ein Link auf einen Ordner außerhalb und ein Link auf eine Seite.
class Webauftritt : public testing::Test {
  protected:
    // Runs before each test of this class, so a test may change or destroy the tree freely. The
    // folders come first because the files are written into them. Seite.HTML has no line end,
    // index.htm ends in LF and x.Htm in CR LF, which lets the tests see how line ends are treated.
    void SetUp() override {
        fs::create_directories(tmp / "web/b/c");
        fs::create_directories(tmp / "draussen");
        Schreiben(tmp / "web/index.htm", "<p>a</p>\n");
        Schreiben(tmp / "web/b/Seite.HTML", "<p>b</p>");
        Schreiben(tmp / "web/b/c/x.Htm", "<p>c</p>\r\n");
        Schreiben(tmp / "web/notiz.txt", "bleibt");
        Schreiben(tmp / "web/bild.png", "bleibt");
        Schreiben(tmp / "draussen/fremd.htm", "<p>d</p>");
        // A relative link target is resolved from the folder that holds the link, not from the
        // working directory: ../draussen seen from web is tmp/draussen. The links therefore still
        // work in a copy of web that lies beside it.
        fs::create_directory_symlink("../draussen", tmp / "web/verweis");
        fs::create_symlink("index.htm", tmp / "web/zweit.htm");
    }
    // Was jeder Lauf mit -r über web zu den beiden Links sagt.
    std::string Links() const {
        // The folder link comes before the page link because verweis sorts before zweit.htm. Tests
        // put their own summary line behind this text.
        return "seitenmantel-cli: Link " + (tmp / "web/verweis") +
               " übersprungen\nseitenmantel-cli: Link " + (tmp / "web/zweit.htm") +
               " übersprungen\n";
    }
    TTempOrdner tmp;
};

TEST_F(Webauftritt, RekursivAlleSeitenEinmal) {
    // The second argument is the standard input and the third the working directory, which is why
    // the plain name web is found.
    const auto lauf = Starten({"-r", "-m", "html", "web"}, "", tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, "");
    // Links werden genannt und nicht verfolgt: index.htm wird über zweit.htm
    // nicht ein zweites Mal codiert.
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: Link " + (tmp / "web/verweis") +
                               " übersprungen\nseitenmantel-cli: Link " + (tmp / "web/zweit.htm") +
                               " übersprungen\n3 Dateien umgewandelt\n");
    // The letter a has code 97 and becomes &#97;, while the tags stay readable. The LF turns into
    // CR LF; in Seite.HTML, which had no line end, CR LF is added.
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>&#97;</p>\r\n");
    // The copy puts a tilde in front of the extension, keeps the extension's case and holds the
    // bytes from before the run, with the old LF.
    EXPECT_EQ(Lesen(tmp / "web/index.~htm"), "<p>a</p>\n");
    EXPECT_EQ(Lesen(tmp / "web/b/Seite.HTML"), "<p>&#98;</p>\r\n");
    EXPECT_EQ(Lesen(tmp / "web/b/Seite.~HTML"), "<p>b</p>");
    EXPECT_EQ(Lesen(tmp / "web/b/c/x.Htm"), "<p>&#99;</p>\r\n");
    EXPECT_EQ(Lesen(tmp / "web/b/c/x.~Htm"), "<p>c</p>\r\n");
    // The complete list of names shows what did not appear: no zweit.~htm for the link, and no
    // copies of the text file or the image.
    EXPECT_EQ(Eintraege(tmp / "web"),
              (std::set<std::string>{"index.htm", "index.~htm", "b", "notiz.txt", "bild.png",
                                     "verweis", "zweit.htm"}));
    // Writing a page must not replace the link by a regular file of the same name.
    EXPECT_TRUE(fs::is_symlink(tmp / "web/zweit.htm"));
    EXPECT_EQ(Lesen(tmp / "web/notiz.txt"), "bleibt");
    // Dem Link auf den Ordner draußen wird nicht gefolgt.
    EXPECT_EQ(Lesen(tmp / "draussen/fremd.htm"), "<p>d</p>");
    EXPECT_EQ(Eintraege(tmp / "draussen"), std::set<std::string>{"fremd.htm"});
}

// Sortiert nach dem Weg; Links (auf Seiten wie auf Ordner) werden genannt und
// übergangen.
TEST_F(Webauftritt, SortierteReihenfolgeOhneLinks) {
    // Calls the search directly, without starting the program, so order and hints can be seen
    // apart from the conversion.
    const TSuchErgebnis suche = SeitenSuchen(tmp / "web");
    std::vector<std::string> pfade;
    for (const TSeitenOrt& seite : suche.Seiten)
        pfade.push_back(seite.Pfad());
    // Capital letters sort before small ones, so b/Seite.HTML precedes b/c/x.Htm, and both precede
    // index.htm. The three spellings of the extension all count as pages.
    EXPECT_EQ(pfade, (std::vector<std::string>{tmp / "web/b/Seite.HTML", tmp / "web/b/c/x.Htm",
                                               tmp / "web/index.htm"}));
    EXPECT_EQ(suche.Hinweise,
              (std::vector<std::string>{"Link " + (tmp / "web/verweis") + " übersprungen",
                                        "Link " + (tmp / "web/zweit.htm") + " übersprungen"}));
    EXPECT_TRUE(suche.Fehler.empty());
}

TEST_F(Webauftritt, UnlesbarerOrdnerWirdGenanntDerRestUmgewandelt) {
    // Takes away all rights on the innermost folder, so the search can see that it exists but
    // cannot list it.
    fs::permissions(tmp / "web/b/c", fs::perms::none, fs::perm_options::replace);
    // The result of the child process comes back as the text of the exception it threw. The lambda
    // therefore throws in both cases, and the text decides whether the test passes.
    const auto meldung = testhilfen::ImKindprozess(tmp.Pfad(), [&] {
        const TSuchErgebnis suche = SeitenSuchen(tmp / "web");
        // Two pages are left, index.htm and b/Seite.HTML, since x.Htm lies in the locked folder.
        // Checking the sizes first also makes sure that front is not called on an empty list.
        if (suche.Fehler.size() != 1 || suche.Seiten.size() != 2)
            throw std::runtime_error("unerwartet");
        throw std::runtime_error(suche.Fehler.front());
    });
    EXPECT_EQ(meldung, "Ordner " + (tmp / "web/b/c") + " kann nicht gelesen werden");
}

// Ein zweiter Lauf über den Ordner codiert nichts doppelt, in keinem Modus;
// mit --erneut entsteht die zweite Generation.
TEST_F(Webauftritt, ZweiterLaufCodiertNichtsDoppelt) {
    for (const char* modus : {"js", "js2", "html"}) {
        // Each first mode starts from an unconverted tree. In the first round the folder does not
        // exist yet, and remove_all accepts that.
        fs::remove_all(tmp / "kopie");
        // Links must be copied as links. If they were followed, zweit.htm would be a page of its
        // own in the copy and the expected count of 3 would be wrong.
        fs::copy(tmp / "web", tmp / "kopie",
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        ASSERT_EQ(Starten({"-q", "-r", "-m", modus, "kopie"}, "", tmp.Pfad()).exitCode, 0);
        // The first generation is the yardstick for the three second runs below and for the copy
        // that --erneut makes afterwards.
        const std::string erstes = Lesen(tmp / "kopie/b/c/x.Htm");
        for (const char* zweiter : {"js", "js2", "html"}) {
            // Three first modes times three second modes give nine pairs. A page counts as
            // converted whichever mode did it, so js after html is skipped just like html after
            // html.
            const auto lauf = Starten({"-q", "-r", "-m", zweiter, "kopie"}, "", tmp.Pfad());
            EXPECT_EQ(lauf.exitCode, 0) << modus << " " << zweiter;
            // Auch still eine Zeile: übersprungene Seiten bleiben, wie sie sind.
            EXPECT_EQ(lauf.fehler, "seitenmantel-cli: 3 Dateien übersprungen (schon umgewandelt "
                                   "oder nichts umzuwandeln; die Liste ohne -q)\n")
                << modus << " " << zweiter;
            EXPECT_EQ(Lesen(tmp / "kopie/b/c/x.Htm"), erstes) << modus << " " << zweiter;
            // A second copy, with two tildes, would be the trace of a second conversion, even if
            // the page itself looked the same.
            EXPECT_FALSE(fs::exists(tmp / "kopie/b/c/x.~~Htm")) << modus << " " << zweiter;
        }
        const auto erneut = Starten({"-r", "--erneut", "-m", "js", "kopie"}, "", tmp.Pfad());
        EXPECT_EQ(erneut.fehler, "seitenmantel-cli: Link " + (tmp / "kopie/verweis") +
                                     " übersprungen\nseitenmantel-cli: Link " +
                                     (tmp / "kopie/zweit.htm") +
                                     " übersprungen\n3 Dateien umgewandelt\n");
        // The copies are numbered by tildes: two hold the first generation, one still holds the
        // original. A repeated run adds a copy and does not overwrite the older one.
        EXPECT_EQ(Lesen(tmp / "kopie/b/c/x.~~Htm"), erstes);
        EXPECT_EQ(Lesen(tmp / "kopie/b/c/x.~Htm"), "<p>c</p>\r\n");
    }
    // The runs worked on kopie; the source tree must be unchanged, or the next mode would not
    // start from the original.
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>a</p>\n");
}

TEST_F(Webauftritt, OrdnerOhneRekursivIstFehler) {
    const auto lauf = Starten({"web/index.htm", "web"}, "", tmp.Pfad());
    // One failed entry is enough for exit code 1, although the other one was converted and is
    // counted.
    EXPECT_EQ(lauf.exitCode, 1);
    // The message names the folder as it was typed, web, whereas the messages about files
    // elsewhere in these tests carry the full path.
    EXPECT_EQ(lauf.fehler,
              "seitenmantel-cli: Datei web ist ein Ordner; Ordner nur mit --rekursiv umwandeln\n"
              "1 Datei umgewandelt\n");
    // Der Fehler hält die genannte Datei nicht auf.
    EXPECT_EQ(Lesen(tmp / "web/index.~htm"), "<p>a</p>\n");
}

TEST(DateienAufruf, FehlerHaeltDieUebrigenNichtAuf) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    // The length has to be given, because a string built from the literal alone would end at the
    // NUL byte and b.htm would be an ordinary page.
    Schreiben(tmp / "b.htm", std::string("b\0", 2));
    Schreiben(tmp / "c.htm", "c");

    const auto lauf = Starten({"-m", "html", "a.htm", "b.htm", "c.htm"}, "", tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 1);
    // The expected text comes from the same function the program's sources provide, so the wording
    // can change in one place. The count of 2 leaves out the rejected file.
    EXPECT_EQ(lauf.fehler,
              "seitenmantel-cli: " + MeldungNulByte(tmp / "b.htm") + "\n2 Dateien umgewandelt\n");
    EXPECT_EQ(Lesen(tmp / "a.htm"), "&#97;\r\n");
    EXPECT_EQ(Lesen(tmp / "a.~htm"), "a");
    // There is no b.~htm: a file that is refused gets no copy either.
    EXPECT_EQ(Eintraege(tmp.Pfad()),
              (std::set<std::string>{"a.htm", "a.~htm", "b.htm", "c.htm", "c.~htm"}));
    EXPECT_EQ(Lesen(tmp / "b.htm"), std::string("b\0", 2));
    EXPECT_EQ(Lesen(tmp / "c.htm"), "&#99;\r\n");
}

TEST(DateienAufruf, FehlendeDateiMitVollemPfad) {
    TTempOrdner tmp;
    const auto lauf = Starten({"fehlt.htm"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 1);
    // The argument was the bare name, but the message shows the full path. The summary line is
    // printed even when nothing was converted.
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: Datei " + (tmp / "fehlt.htm") +
                               " kann nicht geöffnet werden\n0 Dateien umgewandelt\n");
}

TEST(DateienAufruf, GleicheDateiZweimalInDerListe) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "a\nb");
    // Naming a file twice is allowed. The first pass converts it, the second finds a finished
    // result and skips it, which is no error, so the exit code stays 0.
    const auto lauf =
        Starten({"-m", "html", "--ohne-zeilenumbruch", "index.htm", "index.htm"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler,
              "seitenmantel-cli: Datei " + (tmp / "index.htm") +
                  " ist schon ein Ergebnis der HTML-Codierung; übersprungen (noch "
                  "einmal umwandeln: --erneut)\n1 Datei umgewandelt, 1 übersprungen\n");
    // The copy must still hold the original. A second conversion would have produced index.~~htm
    // with encoded text.
    EXPECT_EQ(Lesen(tmp / "index.~htm"), "a\nb");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"index.htm", "index.~htm"}));
}

TEST(DateienAufruf, OhneSicherung) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "a");
    EXPECT_EQ(Starten({"--keine-sicherung", "-m", "html", "index.htm"}, "", tmp.Pfad()).exitCode,
              0);
    // The page alone is left in the folder, so no copy was made, not even a temporary one left
    // behind.
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
    EXPECT_EQ(Lesen(tmp / "index.htm"), "&#97;\r\n");
}

// Im Mail-Modus wie in jedem: Sicherungskopie, Zeilenenden CR LF wie beim
// Umwandeln jeder Datei, sonst ändern sich nur die Adressen.
TEST(DateienAufruf, ModusMailMitSicherung) {
    TTempOrdner tmp;
    Schreiben(tmp / "kontakt.htm", "<p>\xE4 a@b.de</p>\n<!-- c@d.de -->");
    const auto lauf = Starten({"-m", "mail", "kontakt.htm"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    // Each character of the address becomes its decimal code: a is 97, @ is 64, b is 98, the dot
    // is 46. The address in the HTML comment stays, and the byte E4, which is not valid UTF-8
    // here, passes through unchanged.
    EXPECT_EQ(Lesen(tmp / "kontakt.htm"),
              "<p>\xE4 &#97;&#64;&#98;&#46;&#100;&#101;</p>\r\n<!-- c@d.de -->\r\n");
    EXPECT_EQ(Lesen(tmp / "kontakt.~htm"), "<p>\xE4 a@b.de</p>\n<!-- c@d.de -->");
    // Ein zweiter Lauf hat nichts mehr zu tun und schreibt nichts.
    const auto zweiter = Starten({"-m", "mail", "kontakt.htm"}, "", tmp.Pfad());
    EXPECT_EQ(zweiter.exitCode, 0);
    EXPECT_EQ(zweiter.fehler, "seitenmantel-cli: Datei " + (tmp / "kontakt.htm") +
                                  ": nichts umzuwandeln, sie bleibt, wie sie ist\n"
                                  "0 Dateien umgewandelt, 1 übersprungen\n");
    // No kontakt.~~htm: a page without anything left to convert is not copied, and the first copy
    // keeps the original.
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"kontakt.htm", "kontakt.~htm"}));
}

TEST(DateienAufruf, AusgabeLaesstDieEingabeInRuhe) {
    TTempOrdner tmp;
    Schreiben(tmp / "ein.htm", "a\nb");
    // The old target contains a NUL byte on purpose. As an input that would be refused, but a
    // target is just copied away and replaced.
    Schreiben(tmp / "aus.htm", std::string("alt\0", 4));

    const auto lauf = Starten({"-m", "html", "-o", "aus.htm", "ein.htm"}, "", tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(Lesen(tmp / "ein.htm"), "a\nb");
    // A result made from a file ends with CR LF, even if the input did not. The test after this
    // one shows the difference for standard input.
    EXPECT_EQ(Lesen(tmp / "aus.htm"), "&#97;\r\n&#98;\r\n");
    // Das überschriebene Ziel ist Byte für Byte gesichert.
    EXPECT_EQ(Lesen(tmp / "aus.~htm"), std::string("alt\0", 4));
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"ein.htm", "aus.htm", "aus.~htm"}));
}

TEST(DateienAufruf, StandardeingabeNachAusgabe) {
    TTempOrdner tmp;
    // The dash as input together with -o reads standard input and writes the named file, so
    // standard output stays empty.
    const auto lauf = Starten({"-m", "html", "-o", "neu.htm", "-"}, "a\r\nb", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe, "");
    // Von der Standardeingabe wie im Filter: genau das Ergebnis.
    EXPECT_EQ(Lesen(tmp / "neu.htm"), "&#97;\r\n&#98;");
    // The target did not exist before, so there is nothing to save and no copy appears.
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"neu.htm"});
}

TEST(DateienAufruf, StrichZwischenDateienIstDieStandardeingabe) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    Schreiben(tmp / "b.htm", "b");
    const auto lauf = Starten({"-m", "html", "a.htm", "-", "b.htm"}, "<i>x</i>", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    // The result of the dash goes to standard output without an added line end, while a.htm and
    // b.htm are rewritten in place and get one.
    EXPECT_EQ(lauf.ausgabe, "<i>&#120;</i>");
    // Standard input counts as a file in the summary, which makes it 3. The summary goes to the
    // error stream, so it cannot mix with the result.
    EXPECT_EQ(lauf.fehler, "3 Dateien umgewandelt\n");
    EXPECT_EQ(Lesen(tmp / "a.htm"), "&#97;\r\n");
    EXPECT_EQ(Lesen(tmp / "b.htm"), "&#98;\r\n");
}

TEST(DateienAufruf, FortschrittNurAufDemTerminal) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    Schreiben(tmp / "b.htm", "b");

    const auto terminal = StartenMitTerminal({"-m", "html", "a.htm", "b.htm"}, tmp.Pfad());
    EXPECT_EQ(terminal.exitCode, 0);
    // Searched for rather than compared as a whole, because output on a terminal can hold more
    // than these lines.
    EXPECT_NE(terminal.fehler.find("Datei 1 von 2: a.htm"), std::string::npos) << terminal.fehler;
    EXPECT_NE(terminal.fehler.find("2 Dateien umgewandelt"), std::string::npos) << terminal.fehler;

    // New content is needed here: the first run left finished results, and a second run over them
    // would skip both files.
    Schreiben(tmp / "a.htm", "a2");
    Schreiben(tmp / "b.htm", "b2");
    const auto datei = Starten({"-m", "html", "a.htm", "b.htm"}, "", tmp.Pfad());
    EXPECT_EQ(datei.fehler, "2 Dateien umgewandelt\n");
}

TEST(DateienAufruf, EineDateiOhneFortschritt) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    const auto terminal = StartenMitTerminal({"-m", "html", "a.htm"}, tmp.Pfad());
    // The progress line contains the word von, as in "Datei 1 von 2", so its absence shows that no
    // progress line was printed.
    EXPECT_EQ(terminal.fehler.find("von"), std::string::npos) << terminal.fehler;
}

// Alles unter dem Ordner: Art, Inhalt und Änderungszeit jedes Eintrags. Bleibt
// er gleich, wurde nichts geschrieben, auch nicht derselbe Inhalt neu.
std::map<std::string, std::string> Abbild(const fs::path& ordner) {
    // The key is the path relative to the folder. Equal maps therefore mean the same names with
    // the same kind, content and time.
    std::map<std::string, std::string> abbild;
    for (const auto& e : fs::recursive_directory_iterator(ordner)) {
        const std::string name = fs::relative(e.path(), ordner).string();
        // The link test has to come first, because is_directory and reading the file follow links:
        // verweis would be listed as a folder and zweit.htm as a file. The iterator itself does
        // not descend into linked folders by default.
        if (e.is_symlink()) {
            abbild[name] = "-> " + fs::read_symlink(e.path()).string();
        } else if (e.is_directory()) {
            abbild[name] = "Ordner";
        } else {
            // The time stands in front of the content, so a file rewritten with identical bytes
            // still changes its entry.
            const auto zeit = fs::last_write_time(e.path()).time_since_epoch().count();
            abbild[name] = std::to_string(zeit) + " " + Lesen(e.path().string());
        }
    }
    return abbild;
}

TEST_F(Webauftritt, ProbelaufSchreibtNichts) {
    const auto vorher = Abbild(tmp.Pfad());
    const auto lauf = Starten({"--probelauf", "-r", "-m", "html", "web"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler,
              Links() + "Probelauf: 3 Dateien würden umgewandelt, nichts geschrieben\n");
    // The sizes are those before and after: <p>b</p> has 8 bytes, and <p>&#98;</p> with CR LF has
    // 3 + 5 + 4 + 2 = 14. The lines go to standard output in sorted order, while hints and summary
    // go to the error stream.
    EXPECT_EQ(lauf.ausgabe,
              "Datei " + (tmp / "web/b/Seite.HTML") + ": 8 -> 14 Bytes, Sicherungskopie " +
                  (tmp / "web/b/Seite.~HTML") + "\nDatei " + (tmp / "web/b/c/x.Htm") +
                  ": 10 -> 14 Bytes, Sicherungskopie " + (tmp / "web/b/c/x.~Htm") + "\nDatei " +
                  (tmp / "web/index.htm") + ": 9 -> 14 Bytes, Sicherungskopie " +
                  (tmp / "web/index.~htm") + "\n");
    EXPECT_EQ(Abbild(tmp.Pfad()), vorher);

    // Two real runs give each page two copies, so the dry runs below have something to skip, to
    // convert again and to reset.
    ASSERT_EQ(Starten({"-r", "web"}, "", tmp.Pfad()).exitCode, 0);
    ASSERT_EQ(Starten({"-r", "--erneut", "-m", "js2", "web"}, "", tmp.Pfad()).exitCode, 0);
    const auto umgewandelt = Abbild(tmp.Pfad());
    // Nach dem Umwandeln: der Probelauf überspränge alle drei Seiten.
    for (const auto& [argumente, zeilen] : std::vector<std::pair<std::vector<std::string>, long>>{
             {{"--probelauf", "--keine-sicherung", "-r", "web"}, 0},
             {{"--probelauf", "--erneut", "-r", "web"}, 3},
             {{"--zuruecksetzen", "--probelauf", "-r", "web"}, 3},
             {{"--zuruecksetzen", "--alle", "--probelauf", "-r", "web"}, 3}}) {
        const auto probe = Starten(argumente, "", tmp.Pfad());
        EXPECT_EQ(probe.exitCode, 0) << probe.fehler;
        // One line of output stands for one page. Without --erneut the three finished pages are
        // skipped, which leaves 0 lines; with it, and for both kinds of reset, there are 3.
        EXPECT_EQ(std::count(probe.ausgabe.begin(), probe.ausgabe.end(), '\n'), zeilen)
            << argumente.front();
        // Compared with the state after the two real runs, copies included, so a dry reset must
        // not remove any of them.
        EXPECT_EQ(Abbild(tmp.Pfad()), umgewandelt) << argumente.front();
    }
}

// Zwei Läufe, zweimal zurück: jede Generation kommt wieder, die Kopien gehen;
// ein dritter Versuch findet keine Kopie mehr und lässt alles, wie es ist.
TEST_F(Webauftritt, ZuruecksetzenSchrittFuerSchritt) {
    const auto original = Abbild(tmp / "web");
    ASSERT_EQ(Starten({"-r", "web"}, "", tmp.Pfad()).exitCode, 0);
    // Each generation is read right after its run, because the next run overwrites the page. The
    // sizes are needed later for the expected output line.
    const std::string ersteGeneration = Lesen(tmp / "web/index.htm");
    ASSERT_EQ(Starten({"-r", "--erneut", "-m", "html", "web"}, "", tmp.Pfad()).exitCode, 0);
    const std::string zweiteGeneration = Lesen(tmp / "web/index.htm");

    const auto erstes = Starten({"--zuruecksetzen", "-r", "web"}, "", tmp.Pfad());
    EXPECT_EQ(erstes.exitCode, 0);
    EXPECT_EQ(erstes.fehler, Links() + "3 Dateien zurückgesetzt\n");
    // A single step back takes the newest copy, the one with two tildes, writes it to the page and
    // then lists it as removed. The line gives the size of the page before and after the reset.
    EXPECT_NE(erstes.ausgabe.find("Datei " + (tmp / "web/index.htm") + ": " +
                                  std::to_string(zweiteGeneration.size()) + " -> " +
                                  std::to_string(ersteGeneration.size()) + " Bytes aus " +
                                  (tmp / "web/index.~~htm") + ", entfernt " +
                                  (tmp / "web/index.~~htm") + "\n"),
              std::string::npos)
        << erstes.ausgabe;
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), ersteGeneration);
    EXPECT_FALSE(fs::exists(tmp / "web/index.~~htm"));

    EXPECT_EQ(Starten({"--zuruecksetzen", "-r", "web"}, "", tmp.Pfad()).exitCode, 0);
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>a</p>\n");
    EXPECT_EQ(Lesen(tmp / "web/b/Seite.HTML"), "<p>b</p>");
    EXPECT_EQ(Lesen(tmp / "web/b/c/x.Htm"), "<p>c</p>\r\n");
    // Both copies of index.htm are gone after two steps, and the folder holds the same names as at
    // the start.
    EXPECT_EQ(Eintraege(tmp / "web"), (std::set<std::string>{"index.htm", "b", "notiz.txt",
                                                             "bild.png", "verweis", "zweit.htm"}));

    const auto danach = Abbild(tmp / "web");
    const auto drittes = Starten({"--zuruecksetzen", "web/index.htm"}, "", tmp.Pfad());
    // A page without a copy is an error when it is reset, unlike a page that is skipped when
    // converting.
    EXPECT_EQ(drittes.exitCode, 1);
    EXPECT_EQ(drittes.fehler,
              "seitenmantel-cli: " + MeldungKeineSicherungskopie(tmp / "web/index.htm") +
                  "\n0 Dateien zurückgesetzt\n");
    EXPECT_EQ(Abbild(tmp / "web"), danach);
    // The snapshots also contain modification times, so just the number of entries is compared
    // here; the contents were checked one by one above.
    EXPECT_EQ(original.size(), danach.size());
}

// --alle holt das Original; eine Seite ohne Kopie wird gemeldet und bleibt, die
// anderen werden trotzdem zurückgesetzt.
TEST_F(Webauftritt, AlleUndSeiteOhneKopie) {
    // Three runs give three copies of each page. The one with a single tilde holds the original,
    // and --erneut is needed from the second run on.
    ASSERT_EQ(Starten({"-r", "web"}, "", tmp.Pfad()).exitCode, 0);
    ASSERT_EQ(Starten({"-r", "--erneut", "-m", "js2", "web"}, "", tmp.Pfad()).exitCode, 0);
    ASSERT_EQ(Starten({"-r", "--erneut", "-m", "html", "web"}, "", tmp.Pfad()).exitCode, 0);
    // Written after the runs, so this page has no copy to go back to.
    Schreiben(tmp / "web/b/neu.htm", "<p>neu</p>");

    const auto lauf = Starten({"--zuruecksetzen", "--alle", "-r", "web"}, "", tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(lauf.fehler,
              Links() + "seitenmantel-cli: " + MeldungKeineSicherungskopie(tmp / "web/b/neu.htm") +
                  "\n3 Dateien zurückgesetzt\n");
    // With --alle the copies are named from the newest to the oldest, and the oldest is the one
    // that supplies the content.
    EXPECT_NE(lauf.ausgabe.find("entfernt " + (tmp / "web/index.~~~htm") + ", " +
                                (tmp / "web/index.~~htm") + ", " + (tmp / "web/index.~htm") + "\n"),
              std::string::npos)
        << lauf.ausgabe;
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>a</p>\n");
    EXPECT_EQ(Lesen(tmp / "web/b/c/x.Htm"), "<p>c</p>\r\n");
    EXPECT_EQ(Lesen(tmp / "web/b/neu.htm"), "<p>neu</p>");
    // The folder is clear of copies again, and the new page is still there.
    EXPECT_EQ(Eintraege(tmp / "web/b"), (std::set<std::string>{"Seite.HTML", "c", "neu.htm"}));
}

} // namespace

namespace {

// Eine Seite, deren Richtlinie sich nicht erweitern lässt, bleibt Byte für
// Byte, ohne Sicherungskopie, mit einer Meldung, die die Modi ohne Skript
// nennt; die andere Seite desselben Laufs wird umgewandelt, und
// --skript-hashes nennt je Skript, was in ihr steht.
TEST(Richtlinie, AbgelehntBleibtUndHashesDerAnderen) {
    TTempOrdner tmp;
    // A policy of 'none' for scripts forbids them altogether, so no hash or nonce can be added to
    // it that would let the encoding's script run.
    const std::string gesperrt = "<head><meta http-equiv=\"Content-Security-Policy\" "
                                 "content=\"script-src 'none'\"></head><body>x</body>\n";
    Schreiben(tmp / "gesperrt.htm", gesperrt);
    Schreiben(tmp / "frei.htm", "<head><title>t</title></head><body>y</body>\n");
    // No mode is given, so the default js applies, which needs a script. The refused page is named
    // first, to show that the second is still handled.
    const auto lauf = Starten({"--skript-hashes", "--nonce", "{{ n }}", "gesperrt.htm", "frei.htm"},
                              "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(Lesen(tmp / "gesperrt.htm"), gesperrt);
    EXPECT_FALSE(fs::exists(tmp / "gesperrt.~htm"));
    EXPECT_NE(lauf.fehler.find("Datei " + (tmp / "gesperrt.htm") +
                               " bleibt unverändert: Die Content Security Policy der Seite lässt "
                               "die Skripte der Codierung nicht zu (script-src 'none' verbietet "
                               "jedes Skript). Ohne Skript arbeiten die HTML-Codierung und der "
                               "Modus „nur E-Mail-Adressen“, unter jeder Richtlinie"),
              std::string::npos)
        << lauf.fehler;

    const std::string frei = Lesen(tmp / "frei.htm");
    std::string zeilen;
    // The expected lines are worked out from the finished page itself: path, tab, hash, line end,
    // in the order in which SkriptHashes returns them.
    for (const std::string& hash : SkriptHashes(frei))
        zeilen += (tmp / "frei.htm") + "\t" + hash + "\n";
    // The page must contain two scripts. Without this check an empty list of hashes would equal an
    // empty output and the comparison below would prove nothing.
    EXPECT_EQ(std::count(zeilen.begin(), zeilen.end(), '\n'), 2);
    EXPECT_EQ(lauf.ausgabe, zeilen);
    // The placeholder stands in the attribute exactly as typed, braces and blanks included, so
    // that a template engine can fill it in later.
    EXPECT_NE(
        frei.find("<script language=\"JavaScript\" type=\"text/javascript\" nonce=\"{{ n }}\">"),
        std::string::npos);
    // Im Modus html geht dieselbe Seite, ohne Skript.
    EXPECT_EQ(Starten({"-q", "-m", "html", "gesperrt.htm"}, "", tmp.Pfad()).exitCode, 0);
}

} // namespace
