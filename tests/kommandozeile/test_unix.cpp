// Dateiargumente wie bei anderen Unix-Werkzeugen: "-" als Ausgabe, weiter nach
// einem Fehler, versteckte Ordner, Muster und Endungen, -q und -v.
#include "dateien/dateien.h"
#include "hilfen.h"
#include "kommandozeile/meldungen.h"
#include "lauf.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tuple>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::Starten;
using testhilfen::TTempOrdner;

namespace {

// With "-o -" the result goes to the captured standard output alone. The folder still lists just
// seite.htm, so neither a backup copy nor a file literally named "-" has appeared, and the source
// keeps its bytes.
TEST(Unix, AusgabeStrichIstDieStandardausgabe) {
    TTempOrdner tmp;
    Schreiben(tmp / "seite.htm", "<p>a</p>\n");
    const auto lauf = Starten({"-m", "html", "-o", "-", "seite.htm"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    // Markup stays and text becomes numeric entities: "a" has code 97, hence &#97;. The "\n" of
    // the source comes out as "\r\n".
    EXPECT_EQ(lauf.ausgabe, "<p>&#97;</p>\r\n");
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"seite.htm"});
    EXPECT_EQ(Lesen(tmp / "seite.htm"), "<p>a</p>\n");
}

// Eine fehlende Datei mitten in der Liste hält die übrigen nicht auf, in jeder
// Art des Laufs; die Fehler stehen am Ende, Exit-Code 1.
TEST(Unix, WeiterNachEinemFehler) {
    // Each list is the front part of a command line. Its first entry also picks the expectations
    // below and labels a failed check.
    for (const std::vector<std::string>& vorn :
         {std::vector<std::string>{"-m", "html"}, std::vector<std::string>{"--probelauf"},
          std::vector<std::string>{"--zuruecksetzen"}}) {
        TTempOrdner tmp;
        Schreiben(tmp / "a.htm", "a");
        Schreiben(tmp / "b.htm", "b");
        // Resetting needs backup copies, so a quiet conversion makes them first. ASSERT ends the
        // test if that fails, because the checks after it would then say nothing about resetting.
        if (vorn.front() == "--zuruecksetzen") {
            ASSERT_EQ(Starten({"-q", "a.htm", "b.htm"}, "", tmp.Pfad()).exitCode, 0);
        }
        std::vector<std::string> argumente = vorn;
        // The missing file stands between the two good ones: only a result for b.htm shows that
        // the run went on after the error.
        argumente.insert(argumente.end(), {"a.htm", "fehlt.htm", "b.htm"});

        const auto lauf = Starten(argumente, "", tmp.Pfad());

        EXPECT_EQ(lauf.exitCode, 1) << vorn.front();
        // A reset looks for the backup copy, so the same missing name gives a different message
        // than in the other two kinds of run.
        const std::string meldung = vorn.front() == "--zuruecksetzen"
                                        ? MeldungKeineSicherungskopie(tmp / "fehlt.htm")
                                        : MeldungNichtGeoeffnet(tmp / "fehlt.htm");
        // Only the first line is compared here; the count follows on a later one. Without a line
        // break find yields npos and substr takes the whole text.
        EXPECT_EQ(lauf.fehler.substr(0, lauf.fehler.find('\n')), "seitenmantel-cli: " + meldung)
            << vorn.front();
        // a.htm and b.htm count, fehlt.htm does not. Only the number is looked for, so the wording
        // around it may differ between the kinds of run.
        EXPECT_NE(lauf.fehler.find("2 Dateien"), std::string::npos) << lauf.fehler;
        if (vorn.front() == "-m") {
            // "b" has code 98. The source has no line end, yet the result closes with "\r\n".
            EXPECT_EQ(Lesen(tmp / "b.htm"), "&#98;\r\n");
        } else if (vorn.front() == "--zuruecksetzen") {
            EXPECT_EQ(Lesen(tmp / "b.htm"), "b");
        }
    }
}

// Ein genannter Link bleibt unberührt, außer mit --links-folgen: dann wird die
// Datei dahinter umgewandelt, mit ihrer Kopie neben sich.
TEST(Unix, GenannterLinkNurAufWunsch) {
    TTempOrdner tmp;
    fs::create_directory(tmp / "echt");
    Schreiben(tmp / "echt/seite.htm", "x");
    // The target is stored as written and resolved from the folder that holds the link, not from
    // the working directory of the test.
    fs::create_symlink("echt/seite.htm", tmp / "link.htm");
    const auto ohne = Starten({"-m", "html", "link.htm"}, "", tmp.Pfad());
    EXPECT_EQ(ohne.exitCode, 1);
    EXPECT_EQ(ohne.fehler,
              "seitenmantel-cli: " + MeldungLink(tmp / "link.htm") + "\n0 Dateien umgewandelt\n");
    EXPECT_EQ(Lesen(tmp / "echt/seite.htm"), "x");

    const auto mit = Starten({"-q", "-m", "html", "--links-folgen", "link.htm"}, "", tmp.Pfad());
    EXPECT_EQ(mit.exitCode, 0) << mit.fehler;
    // Writing a new file over the link's own name would leave an ordinary file here and
    // echt/seite.htm unchanged; this check and the next rule that out.
    EXPECT_TRUE(fs::is_symlink(tmp / "link.htm"));
    EXPECT_EQ(Lesen(tmp / "echt/seite.htm"), "&#120;\r\n");
    EXPECT_EQ(Eintraege(tmp / "echt"), (std::set<std::string>{"seite.htm", "seite.~htm"}));
}

// Ein Link mitten im genannten Pfad (etwa ein untergeschobener Ordner, den
// ein Muster der Shell trifft) führt nicht hinaus: abgewiesen beim Umwandeln,
// Zurücksetzen und als Quelle oder Ziel von -o, außer mit --links-folgen.
TEST(Unix, LinkImPfadNurAufWunsch) {
    struct TFall {
        std::vector<std::string> argumente;
        std::string meldung;
    };
    TTempOrdner tmp;
    fs::create_directories(tmp / "www/gut");
    fs::create_directory(tmp / "geheim");
    // Resolved from www, "../geheim" leads to the folder geheim beside it, outside the tree that
    // the command line names.
    fs::create_symlink("../geheim", tmp / "www/boese");
    const std::string seite = "www/boese/index.htm";
    const std::string hinter = MeldungUeberLink(tmp / seite, tmp / "www/boese");
    const std::vector<TFall> faelle = {
        {{"-m", "html", seite}, hinter},
        {{"--zuruecksetzen", seite}, hinter},
        {{"-m", "html", "-o", "www/gut/aus.htm", seite}, hinter},
        // Das Ziel von -o nennen Meldungen, wie es angegeben ist.
        {{"-m", "html", "-o", seite, "www/gut/index.htm"}, MeldungUeberLink(seite, "www/boese")},
    };
    for (const TFall& fall : faelle) {
        // The files are written anew for each case, so no case builds on the one before. The old
        // copy "alt" gives a reset something to restore: if it went through the link, index.htm
        // would read "alt" instead of "geheim".
        Schreiben(tmp / "geheim/index.htm", "geheim");
        Schreiben(tmp / "geheim/index.~htm", "alt");
        Schreiben(tmp / "www/gut/index.htm", "gut");
        const auto lauf = Starten(fall.argumente, "", tmp.Pfad());
        EXPECT_EQ(lauf.exitCode, 1) << fall.argumente.back();
        EXPECT_EQ(lauf.fehler.substr(0, lauf.fehler.find('\n')),
                  "seitenmantel-cli: " + fall.meldung);
        EXPECT_EQ(Eintraege(tmp / "geheim"), (std::set<std::string>{"index.htm", "index.~htm"}));
        EXPECT_EQ(Lesen(tmp / "geheim/index.htm"), "geheim");
        // This covers both directions of -o: no aus.htm may be made from a page behind the link,
        // and the refused target must leave no backup beside the source.
        EXPECT_EQ(Eintraege(tmp / "www/gut"), std::set<std::string>{"index.htm"});
    }
    // This run uses the files left by the last pass of the loop. It names the same path as the
    // refused cases, so the switch alone makes the difference.
    const auto mit = Starten({"-q", "-m", "html", "--links-folgen", seite}, "", tmp.Pfad());
    EXPECT_EQ(mit.exitCode, 0) << mit.fehler;
    EXPECT_EQ(Lesen(tmp / "geheim/index.htm"), "&#103;&#101;&#104;&#101;&#105;&#109;\r\n");
}

// Links, die -r findet, bleiben auch mit --links-folgen unberührt: es gilt nur
// für genannte Pfade.
TEST(Unix, GefundeneLinksAuchMitLinksFolgenNicht) {
    TTempOrdner tmp;
    fs::create_directories(tmp / "site");
    fs::create_directory(tmp / "aussen");
    Schreiben(tmp / "aussen/geheim.htm", "geheim");
    Schreiben(tmp / "site/index.htm", "x");
    fs::create_symlink("../aussen/geheim.htm", tmp / "site/link.htm");
    fs::create_symlink("../aussen", tmp / "site/ordner");
    // The start folder is itself a link, but a named one, so it is followed. The two links inside
    // site are merely found: one leads to a file, the other to a folder.
    fs::create_symlink("site", tmp / "wurzel");
    const auto lauf =
        Starten({"-q", "-r", "-m", "html", "--links-folgen", "wurzel"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0) << lauf.fehler;
    EXPECT_EQ(Lesen(tmp / "site/index.htm"), "&#120;\r\n");
    // A conversion through either link would have left geheim.~htm here.
    EXPECT_EQ(Eintraege(tmp / "aussen"), std::set<std::string>{"geheim.htm"});
    EXPECT_EQ(Lesen(tmp / "aussen/geheim.htm"), "geheim");
}

// Ein Codierer, der während der Datei a.htm ein Signal bekommt (Strg+C,
// kill): a.htm wird fertig, die übrigen bleiben unberührt.
template <int Signal>
std::string MitSignal(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    // raise returns only after the handler has run, so the signal has arrived before the page is
    // encoded and no timing is involved. Only a.htm contains "a-seite", so the other pages would
    // not trigger it. Without a handler in place the default action would end the process.
    if (text.find("a-seite") != std::string_view::npos) std::raise(Signal);
    return SeiteCodieren(text, optionen, erwartung);
}

// The expected exit code is 128 plus the signal number: SIGINT is 2, giving 130, and SIGTERM is
// 15, giving 143. The missing b.~htm and c.~htm show that the run stopped after the first page.
TEST(Unix, SignalBeendetNachDerLaufendenDatei) {
    for (const auto& [codierer, exitCode, name] :
         {std::tuple{&MitSignal<SIGINT>, 130, "SIGINT"},
          std::tuple{&MitSignal<SIGTERM>, 143, "SIGTERM"}}) {
        TTempOrdner tmp;
        Schreiben(tmp / "a.htm", "a-seite");
        Schreiben(tmp / "b.htm", "b");
        Schreiben(tmp / "c.htm", "c");
        const auto lauf = testhilfen::StartenMitCodierer(
            codierer, {"-m", "html", "a.htm", "b.htm", "c.htm"}, "", tmp.Pfad());
        EXPECT_EQ(lauf.exitCode, exitCode) << name;
        EXPECT_EQ(lauf.fehler, std::string("1 Datei umgewandelt\nseitenmantel-cli: abgebrochen (") +
                                   name + ") nach 1 von 3 Dateien; die übrigen sind unberührt\n");
        EXPECT_EQ(Lesen(tmp / "a.~htm"), "a-seite");
        EXPECT_EQ(Lesen(tmp / "b.htm"), "b");
        EXPECT_EQ(Eintraege(tmp.Pfad()),
                  (std::set<std::string>{"a.htm", "a.~htm", "b.htm", "c.htm"}));
    }
}

// Eine FIFO unter dem Namen einer Seite wird nie geöffnet (der Lauf hinge
// sonst), aber genannt.
TEST(Unix, FifoImBaumWirdGenannt) {
    TTempOrdner tmp;
    fs::create_directory(tmp / "site");
    Schreiben(tmp / "site/a.htm", "a");
    ASSERT_EQ(::mkfifo((tmp / "site/rohr.htm").c_str(), 0644), 0);
    const auto lauf = Starten({"-r", "-m", "html", "site"}, "", tmp.Pfad());
    // A FIFO found by -r is only reported: the exit code stays 0 and the count covers a.htm alone.
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: Datei " + (tmp / "site/rohr.htm") +
                               " ist keine gewöhnliche Datei (FIFO, Gerät oder Socket); "
                               "übersprungen\n1 Datei umgewandelt\n");
}

// Kein Steuerzeichen erreicht das Terminal roh: C0, DEL, C1 als UTF-8 (U+009B
// wirkt wie ESC [) und Bytes, die kein UTF-8 sind; Umlaute und andere Schrift
// bleiben.
TEST(Unix, NamenOhneSteuerzeichen) {
    // Pairs of raw and visible text. Some literals are split because a hex escape takes in every
    // hex digit after it: "\x9b2J" would read the 2 as part of the number. A lone \xc3 is a
    // cut-off two-byte character, and \xc0\xaf is an overlong form, which UTF-8 forbids; both are
    // shown byte by byte.
    const std::vector<std::pair<std::string, std::string>> faelle = {
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"a\x7f", "a\\x7f"},
        {"a\xc2\x9b"
         "2J",
         "a\\xc2\\x9b"
         "2J"},
        {"a\x9b"
         "2J",
         "a\\x9b"
         "2J"},
        {"\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80", "\xc3\xa4\xe2\x82\xac\xf0\x9f\x98\x80"},
        {"\xc3", "\\xc3"},
        {"\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const auto& [roh, sichtbar] : faelle)
        EXPECT_EQ(kommandozeile::Sichtbar(roh), sichtbar);
}

// Each test gets its own object and so its own tree, with ordinary, hidden and excluded candidates
// side by side. The tests run the program on site and compare the set from Umgewandelt with the
// pages they expect.
class Baum : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* ordner : {"site/.git", "site/node_modules/x", "site/alt", "site/.cache"})
            fs::create_directories(tmp / ordner);
        for (const char* seite :
             {"site/index.htm", "site/.git/notiz.htm", "site/node_modules/x/doc.html",
              "site/alt/alt.htm", "site/neu.min.htm", "site/teil.shtml", "site/buch.XHTML",
              "site/.versteckt.htm", "site/.cache/c.htm"})
            Schreiben(tmp / seite, "<p>x</p>");
    }
    // Recognises converted pages by their backup copies: index.htm leaves index.~htm. The whole
    // path is searched for "~", so the path of the temporary folder must not contain one. Names
    // are returned relative to site.
    std::set<std::string> Umgewandelt() {
        std::set<std::string> namen;
        for (const auto& e : fs::recursive_directory_iterator(tmp / "site"))
            if (e.is_regular_file() && e.path().string().find('~') != std::string::npos)
                namen.insert(fs::relative(e.path(), tmp / "site").string());
        return namen;
    }
    TTempOrdner tmp;
};

// teil.shtml and buch.XHTML are absent too, because their endings are not among the default ones.
TEST_F(Baum, VersteckteUndNodeModulesBleiben) {
    ASSERT_EQ(Starten({"-q", "-r", "site"}, "", tmp.Pfad()).exitCode, 0);
    EXPECT_EQ(Umgewandelt(), (std::set<std::string>{"index.~htm", "alt/alt.~htm", "neu.min.~htm"}));
}

// The switch also opens node_modules, although its name has no leading dot.
TEST_F(Baum, VersteckteAufWunsch) {
    ASSERT_EQ(Starten({"-q", "-r", "--versteckte", "site"}, "", tmp.Pfad()).exitCode, 0);
    EXPECT_EQ(Umgewandelt(), (std::set<std::string>{"index.~htm", "alt/alt.~htm", "neu.min.~htm",
                                                    ".git/notiz.~htm", "node_modules/x/doc.~html",
                                                    ".versteckt.~htm", ".cache/c.~htm"}));
}

TEST_F(Baum, MusterUndEndungen) {
    const auto lauf = Starten(
        {"-v", "-r", "-x", "*.min.htm", "--ausschliessen=alt/*", "-e", ".shtml,xhtml", "site"}, "",
        tmp.Pfad());
    ASSERT_EQ(lauf.exitCode, 0) << lauf.fehler;
    EXPECT_EQ(Umgewandelt(), (std::set<std::string>{"index.~htm", "teil.~shtml", "buch.~XHTML"}));
    // -v: eine Zeile je Datei auf die Standardausgabe.
    EXPECT_EQ(std::count(lauf.ausgabe.begin(), lauf.ausgabe.end(), '\n'), 3);
    // 8 is the size of "<p>x</p>" in bytes; the size after the arrow is left open.
    EXPECT_NE(lauf.ausgabe.find("Datei " + (tmp / "site/teil.shtml") + ": 8 -> "),
              std::string::npos)
        << lauf.ausgabe;
    EXPECT_EQ(lauf.fehler, "3 Dateien umgewandelt\n");
}

// -q drops the count as well, so the one error is the entire text. The tree is named first, and
// its conversion leaves no trace in the output.
TEST_F(Baum, StillNurFehler) {
    const auto lauf = Starten({"-q", "-r", "site", "fehlt"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_EQ(lauf.fehler, "seitenmantel-cli: " + MeldungNichtGeoeffnet(tmp / "fehlt") + "\n");
}

} // namespace
