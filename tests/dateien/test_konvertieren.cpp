#include "dateien/dateien.h"

#include "dateien/dateizugriff.h"
#include "hilfen.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::ImKindprozess;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::TTempOrdner;

namespace {

TCodierOptionen HtmlModus() {
    TCodierOptionen optionen;
    optionen.Codierung = cdHTML;
    return optionen;
}

struct TDateiFall {
    const char* name;
    std::string inhalt;
    std::string ergebnis; // die umgeschriebene Datei; die Kopie ist das Original
};

void PrintTo(const TDateiFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class DateiKonvertierenFall : public testing::TestWithParam<std::tuple<TDateiFall, bool>> {};

TEST_P(DateiKonvertierenFall, SchreibtErgebnisUndSicherung) {
    const auto& [fall, mitSicherung] = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", fall.inhalt);

    DateiKonvertieren(tmp / "index.htm", mitSicherung, HtmlModus());

    EXPECT_EQ(Lesen(tmp / "index.htm"), fall.ergebnis);
    if (fall.ergebnis == fall.inhalt) {
        // Nichts umzuwandeln: weder Seite noch Kopie werden geschrieben.
        EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
    } else if (mitSicherung) {
        EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"index.htm", "index.~htm"}));
        // Byte für Byte das Original, welche Zeilenenden es auch hatte.
        EXPECT_EQ(Lesen(tmp / "index.~htm"), fall.inhalt);
    } else {
        // Ohne Sicherung entsteht keine Datei außer der umgeschriebenen.
        EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zeilenenden, DateiKonvertierenFall,
    testing::Combine(
        testing::Values(
            TDateiFall{"CRLF", "<p>Hallo</p>\r\n", "<p>&#72;&#97;&#108;&#108;&#111;</p>\r\n"},
            TDateiFall{"NurLF", "Zeile 1\nZeile 2\n",
                       "&#90;&#101;&#105;&#108;&#101; &#49;\r\n"
                       "&#90;&#101;&#105;&#108;&#101; &#50;\r\n"},
            TDateiFall{"OhneUmbruchAmEnde", "a\r\nb", "&#97;\r\n&#98;\r\n"},
            TDateiFall{"NurCR", "a\rb", "&#97;\r\n&#98;\r\n"},
            TDateiFall{"Gemischt", "a\r\nb\nc\rd", "&#97;\r\n&#98;\r\n&#99;\r\n&#100;\r\n"},
            TDateiFall{"Leer", "", ""},
            // Zwei Leerzeilen ergeben ein Leerzeichen, das eine Zeile wird.
            TDateiFall{"NurUmbrueche", "\r\n\r\n", " \r\n"}),
        testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "MitSicherung" : "OhneSicherung");
    });

// Ein zweiter Lauf erkennt das eigene Ergebnis und codiert es nicht noch
// einmal; ausdrücklich erneut entsteht die zweite Generation.
TEST(DateiKonvertieren, ZweiterLaufUeberspringtErneutNicht) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "a\nb");
    TCodierOptionen optionen = HtmlModus();
    optionen.ZeilenumbruchBleibt = false;

    EXPECT_EQ(DateiKonvertieren(tmp / "index.htm", true, optionen).Art, TUmwandlung::Umgewandelt);
    const std::string erstesErgebnis = Lesen(tmp / "index.htm");
    EXPECT_EQ(erstesErgebnis, "&#97; &#98;\r\n");
    const TUmgewandelt zweiter = DateiKonvertieren(tmp / "index.htm", true, optionen);
    EXPECT_EQ(zweiter.Art, TUmwandlung::BereitsUmgewandelt);
    EXPECT_EQ(zweiter.Erkannt, cdHTML);
    EXPECT_EQ(Lesen(tmp / "index.htm"), erstesErgebnis);
    EXPECT_EQ(Lesen(tmp / "index.~htm"), "a\nb");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"index.htm", "index.~htm"}));

    // Die HTML-Codierung lässt Referenzen, wie sie sind: erneut ändert sie
    // nichts. Die Skript-Codierung legt eine zweite Generation darüber.
    TDateiRegeln erneut;
    erneut.Erneut = true;
    EXPECT_EQ(SeiteUmwandeln(OrtVonPfad(tmp / "index.htm"), optionen, erneut).Art,
              TUmwandlung::Unveraendert);
    EXPECT_EQ(SeiteUmwandeln(OrtVonPfad(tmp / "index.htm"), TCodierOptionen{}, erneut).Art,
              TUmwandlung::Umgewandelt);
    EXPECT_EQ(Lesen(tmp / "index.~~htm"), erstesErgebnis);
}

TEST(DateiKonvertieren, VorhandeneSicherungBleibtUnberuehrt) {
    TTempOrdner tmp;
    Schreiben(tmp / "Seite.HTML", "x");
    Schreiben(tmp / "Seite.~HTML", "ältere Kopie");

    DateiKonvertieren(tmp / "Seite.HTML", true, HtmlModus());

    EXPECT_EQ(Lesen(tmp / "Seite.~HTML"), "ältere Kopie");
    EXPECT_EQ(Lesen(tmp / "Seite.~~HTML"), "x");
    EXPECT_EQ(Lesen(tmp / "Seite.HTML"), "&#120;\r\n");
}

TEST(DateiKonvertieren, RechteBleiben) {
    // Auch Rechte, die eine übliche umask (022) beim Anlegen wegnähme, und
    // solche, die sie ließe (dann entsteht die Datei gleich mit ihnen).
    for (const fs::perms rechte :
         {fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write,
          fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
              fs::perms::others_read | fs::perms::others_exec,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
          fs::perms::owner_read | fs::perms::owner_write | fs::perms::set_gid}) {
        TTempOrdner tmp;
        Schreiben(tmp / "index.htm", "x");
        fs::permissions(tmp / "index.htm", rechte);
        ASSERT_EQ(fs::status(tmp / "index.htm").permissions(), rechte);

        DateiKonvertieren(tmp / "index.htm", true, HtmlModus());

        EXPECT_EQ(fs::status(tmp / "index.htm").permissions(), rechte);
        EXPECT_EQ(Lesen(tmp / "index.htm"), "&#120;\r\n");
        // Die Kopie ist nicht lesbarer als das Original.
        EXPECT_EQ(fs::status(tmp / "index.~htm").permissions() & ~rechte &
                      (fs::perms::group_read | fs::perms::others_read),
                  fs::perms::none);
        // Zurückgesetzt hat die Seite wieder ihre Rechte, Sonderbits eingeschlossen.
        DateiZuruecksetzen(tmp / "index.htm", false);
        EXPECT_EQ(fs::status(tmp / "index.htm").permissions(), rechte);
        EXPECT_EQ(Lesen(tmp / "index.htm"), "x");
    }
}

// Hält ein anderer die Sperre des Ordners (jeder, der ihn lesen darf, kann
// sie nehmen), wartet der Lauf nur begrenzt und nennt den Ordner.
TEST(DateiKonvertieren, FremdeSperreHaeltNichtAuf) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "x");
    const int griff = ::open(tmp.Pfad().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_EQ(::flock(griff, LOCK_EX), 0);
    const int vorher = std::exchange(SperreWarten, 100);
    try {
        DateiKonvertieren(tmp / "index.htm", true, HtmlModus());
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_EQ(std::string(e.what()), MeldungGesperrt(tmp.Pfad().string() + "/"));
    }
    SperreWarten = vorher;
    ::close(griff);
    EXPECT_EQ(Lesen(tmp / "index.htm"), "x");
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
}

TEST(DateiKonvertieren, LinkBleibtLinkUndZielWirdUmgeschrieben) {
    TTempOrdner tmp;
    fs::create_directory(tmp / "echt");
    Schreiben(tmp / "echt/seite.htm", "x");
    fs::create_symlink("echt/seite.htm", tmp / "link.htm");

    DateiKonvertieren(tmp / "link.htm", false, HtmlModus());

    EXPECT_TRUE(fs::is_symlink(tmp / "link.htm"));
    EXPECT_EQ(fs::read_symlink(tmp / "link.htm"), "echt/seite.htm");
    EXPECT_EQ(Lesen(tmp / "echt/seite.htm"), "&#120;\r\n");
    // Die temporäre Datei lag neben dem Ziel und ist fort.
    EXPECT_EQ(Eintraege(tmp / "echt"), std::set<std::string>{"seite.htm"});
}

} // namespace

// Der Lauf über eine Liste gibt dieselben Dateien wie einzelne Aufrufe, auch
// wenn eine Datei zweimal darin steht (beim zweiten Mal als Ergebnis erkannt
// und übersprungen).
TEST(DateilisteKonvertieren, WieEinzelneAufrufe) {
    TTempOrdner liste;
    TTempOrdner einzeln;
    for (const TTempOrdner* ordner : {&liste, &einzeln}) {
        Schreiben(*ordner / "a.htm", "<p>Erste</p>\n");
        Schreiben(*ordner / "b.html", "<b>Zweite\r\nSeite</b>");
    }
    const std::vector<std::string> namen = {"a.htm", "b.html", "a.htm"};
    std::vector<std::string> pfade;
    for (const auto& name : namen)
        pfade.push_back(liste / name);

    std::vector<std::string> ablauf;
    DateilisteKonvertieren(
        pfade, true, HtmlModus(),
        [&](std::size_t i) { ablauf.push_back("vor" + std::to_string(i)); },
        [&](std::size_t i) { ablauf.push_back("nach" + std::to_string(i)); });
    for (const auto& name : namen)
        DateiKonvertieren(einzeln / name, true, HtmlModus());

    EXPECT_EQ(ablauf,
              (std::vector<std::string>{"vor0", "nach0", "vor1", "nach1", "vor2", "nach2"}));
    const std::set<std::string> erwartet = {"a.htm", "a.~htm", "b.html", "b.~html"};
    EXPECT_EQ(Eintraege(liste.Pfad()), erwartet);
    EXPECT_EQ(Eintraege(einzeln.Pfad()), erwartet);
    for (const auto& name : erwartet)
        EXPECT_EQ(Lesen(liste / name), Lesen(einzeln / name)) << name;
    EXPECT_EQ(Lesen(liste / "a.~htm"), "<p>Erste</p>\n");
}

// Eine Datei mit zwei Namen (harter Link) wird nicht umgewandelt: unter dem
// anderen Namen stünde sonst weiter die alte Seite, und ein Lauf über beide
// Namen codierte sie zweimal.
TEST(DateiKonvertieren, HarteLinksBleibenUnveraendert) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    std::filesystem::create_hard_link(tmp / "a.htm", tmp / "b.htm");
    for (const char* name : {"a.htm", "b.htm"}) {
        try {
            DateiKonvertieren(tmp / name, true, HtmlModus());
            ADD_FAILURE() << "kein Fehler für " << name;
        } catch (const EDateiPfadFehler& e) {
            EXPECT_EQ(std::string(e.what()), MeldungMehrereNamen(tmp / name));
        }
    }
    EXPECT_EQ(Lesen(tmp / "a.htm"), "a");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"a.htm", "b.htm"}));
}

// Der erste Fehler beendet den Lauf: die Dateien davor sind umgewandelt, die
// danach unberührt und ohne Sicherungskopie.
TEST(DateilisteKonvertieren, ErsterFehlerBeendetDenLauf) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    Schreiben(tmp / "c.htm", "c");
    std::vector<std::size_t> fertig;
    try {
        DateilisteKonvertieren({tmp / "a.htm", tmp / "fehlt.htm", tmp / "c.htm"}, true, HtmlModus(),
                               {}, [&](std::size_t i) { fertig.push_back(i); });
        FAIL() << "kein Fehler gemeldet";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_EQ(std::string(e.what()), MeldungNichtGeoeffnet(tmp / "fehlt.htm"));
        EXPECT_EQ(e.Pfad(), tmp / "fehlt.htm");
    }
    EXPECT_EQ(fertig, std::vector<std::size_t>{0});
    EXPECT_EQ(Lesen(tmp / "a.htm"), "&#97;\r\n");
    EXPECT_EQ(Lesen(tmp / "c.htm"), "c");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"a.htm", "a.~htm", "c.htm"}));
}

// Mit wenigen erlaubten Deskriptoren wandelt der Lauf trotzdem alle Dateien
// um: er hält nichts offen über die Datei hinaus, an der er arbeitet.
TEST(DateilisteKonvertieren, WenigeDeskriptorenReichen) {
    TTempOrdner tmp;
    std::vector<std::string> pfade;
    for (int i = 0; i < 400; ++i) {
        // Angehängt statt "s" + ...: das gäbe in g++ 12 eine falsche -Wrestrict-Warnung.
        std::string name(1, 's');
        name.append(std::to_string(i)).append(".htm");
        pfade.push_back(tmp / name);
        Schreiben(pfade.back(), "x");
    }
    const auto meldung = ImKindprozess(
        tmp.Pfad(), [&] { DateilisteKonvertieren(pfade, true, HtmlModus()); },
        [] {
            const rlimit grenze{300, 300};
            if (::setrlimit(RLIMIT_NOFILE, &grenze) != 0) throw std::runtime_error("setrlimit");
        });
    EXPECT_EQ(meldung, std::nullopt);
    for (const auto& pfad : pfade)
        ASSERT_EQ(Lesen(pfad), "&#120;\r\n") << pfad;
    EXPECT_EQ(Eintraege(tmp.Pfad()).size(), 800u);
}
