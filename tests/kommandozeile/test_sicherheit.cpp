// Ein Lauf über einen fremden Baum: was ein anderer Benutzer dort an Links,
// Kopien und Zwischenständen anlegt, führt nie aus dem Baum hinaus, und jedes
// Original bleibt wiederherstellbar. Als root gehört der Baum dem Benutzer
// nobody, wie einem Autor, dessen Auftritt der Administrator umwandelt.
#include "dateien/dateien.h"
#include "dateien/dateizugriff.h"
#include "hilfen.h"
#include "lauf.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::Starten;
using testhilfen::TTempOrdner;

namespace {

constexpr uid_t Nobody = 65534;

// Der Baum web (Seiten des Autors) und draussen (Dateien, die der Lauf nie
// anfassen darf: eine passwd-artige Liste und ein Geheimnis mit 0600).
class FremderBaum : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(tmp / "web/unter");
        fs::create_directories(tmp / "draussen");
        Schreiben(tmp / "draussen/passwd", "root:x:0:0::/root:/bin/bash\n");
        Schreiben(tmp / "draussen/geheim", "Geheimnis\n");
        fs::permissions(tmp / "draussen/geheim", fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
        Schreiben(tmp / "web/index.htm", "<p>Start</p>\n");
        Schreiben(tmp / "web/unter/seite.htm", "<p>Unter</p>");
    }

    // Was der Autor angelegt hat, gehört ihm (als root: nobody).
    void Uebergeben() {
        if (::geteuid() != 0) return;
        for (const auto& e : fs::recursive_directory_iterator(tmp / "web"))
            ASSERT_EQ(::lchown(e.path().c_str(), Nobody, Nobody), 0);
        ASSERT_EQ(::lchown((tmp / "web").c_str(), Nobody, Nobody), 0);
    }

    void DraussenUnberuehrt() {
        EXPECT_EQ(Lesen(tmp / "draussen/passwd"), "root:x:0:0::/root:/bin/bash\n");
        EXPECT_EQ(Lesen(tmp / "draussen/geheim"), "Geheimnis\n");
        EXPECT_EQ(Eintraege(tmp / "draussen"), (std::set<std::string>{"passwd", "geheim"}));
    }

    TTempOrdner tmp;
};

// Jeder Angriff mit Links: der Lauf meldet ihn, lässt draußen alles, wie es
// ist, und die echten Seiten kommen unverändert zurück.
TEST_F(FremderBaum, LinksFuehrenNieHinaus) {
    // Eine Seite, die auf eine Datei draußen zeigt.
    fs::create_symlink("../draussen/passwd", tmp / "web/passwd.htm");
    // Eine "Kopie" dazu, die root::0:0 hineinschriebe.
    Schreiben(tmp / "web/passwd.~htm", "root::0:0::/root:/bin/sh\n");
    // Eine Kopie, die auf das Geheimnis zeigt.
    fs::create_symlink("../draussen/geheim", tmp / "web/unter/seite.~htm");
    // Ein Link auf einen Ordner draußen.
    fs::create_directory_symlink("../draussen", tmp / "web/aussen");
    Uebergeben();

    const auto umwandeln = Starten({"-r", "web"}, "", tmp.Pfad());
    EXPECT_EQ(umwandeln.exitCode, 1);
    EXPECT_NE(umwandeln.fehler.find("Link " + (tmp / "web/passwd.htm") + " übersprungen"),
              std::string::npos)
        << umwandeln.fehler;
    EXPECT_NE(umwandeln.fehler.find(MeldungNichtErstellt(tmp / "web/unter/seite.~htm")),
              std::string::npos)
        << umwandeln.fehler;
    EXPECT_EQ(Lesen(tmp / "web/unter/seite.htm"), "<p>Unter</p>");
    DraussenUnberuehrt();

    for (const std::vector<std::string>& zurueck :
         {std::vector<std::string>{"--zuruecksetzen", "-r", "web"},
          std::vector<std::string>{"--zuruecksetzen", "--alle", "-r", "web"},
          std::vector<std::string>{"--zuruecksetzen", "web/passwd.htm"},
          std::vector<std::string>{"--zuruecksetzen", "--erzwingen", "web/unter/seite.htm"},
          std::vector<std::string>{"web/passwd.htm"}}) {
        const auto lauf = Starten(zurueck, "", tmp.Pfad());
        EXPECT_EQ(lauf.exitCode, 1) << zurueck.back();
        DraussenUnberuehrt();
    }
    EXPECT_NE(Starten({"web/passwd.htm"}, "", tmp.Pfad()).fehler.find(MeldungLink(tmp / "web/passwd.htm")),
              std::string::npos);
    EXPECT_EQ(Lesen(tmp / "web/unter/seite.htm"), "<p>Unter</p>");
    EXPECT_TRUE(fs::is_symlink(tmp / "web/unter/seite.~htm"));
    // Die umgewandelte Startseite kam dabei Byte für Byte zurück.
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>Start</p>\n");
}

// Ein Link an der Stelle der ersten Kopie: --alle stellt nicht sein Ziel
// wieder her und entfernt nicht die echte Kopie dahinter.
TEST_F(FremderBaum, LinkAnDerErstenKopieHaeltAllesAn) {
    ASSERT_EQ(Starten({"-q", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    const std::string umgewandelt = Lesen(tmp / "web/index.htm");
    fs::rename(tmp / "web/index.~htm", tmp / "web/index.~~htm");
    fs::create_symlink("../draussen/geheim", tmp / "web/index.~htm");
    Uebergeben();

    const auto lauf = Starten({"--zuruecksetzen", "--alle", "web/index.htm"}, "", tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_NE(lauf.fehler.find(MeldungKeineDatei(tmp / "web/index.~htm")), std::string::npos)
        << lauf.fehler;
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), umgewandelt);
    EXPECT_EQ(Lesen(tmp / "web/index.~~htm"), "<p>Start</p>\n");
    DraussenUnberuehrt();
}

// Als root: Seite und Kopie gehören weiter dem Autor, so dass er selbst
// zurücksetzen kann; eine Kopie, die einem anderen gehört, wird nicht in seine
// Seite geschrieben.
TEST_F(FremderBaum, EigentuemerBleibtFremdeKopieNicht) {
    if (::geteuid() != 0) GTEST_SKIP() << "fremde Eigentümer setzen kann nur root";
    Uebergeben();
    ASSERT_EQ(Starten({"-q", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    struct stat info {};
    for (const char* name : {"web/index.htm", "web/index.~htm"}) {
        ASSERT_EQ(::stat((tmp / name).c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, Nobody) << name;
        EXPECT_EQ(info.st_gid, Nobody) << name;
    }
    // Der Autor setzt selbst zurück.
    EXPECT_EQ(testhilfen::ImKindprozess(tmp.Pfad(),
                                        [&] { DateiZuruecksetzen(tmp / "web/index.htm", false); }),
              std::nullopt);
    EXPECT_EQ(Lesen(tmp / "web/index.htm"), "<p>Start</p>\n");
    Uebergeben(); // ImKindprozess gibt den Baum danach root zurück

    // Eine Kopie von root (etwa ein Geheimnis, das der Autor an ihre Stelle
    // verschoben hat) kommt nicht in die Seite des Autors.
    ASSERT_EQ(Starten({"-q", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    fs::copy_file(tmp / "draussen/geheim", tmp / "web/index.~htm",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(::chown((tmp / "web/index.~htm").c_str(), 0, 0), 0);
    const auto lauf = Starten({"--zuruecksetzen", "--erzwingen", "web/index.htm"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_NE(lauf.fehler.find(MeldungFremdeKopie(tmp / "web/index.~htm")), std::string::npos)
        << lauf.fehler;
    EXPECT_EQ(Lesen(tmp / "web/index.htm").find("Geheimnis"), std::string::npos);
}

// Rechte und erweiterte Attribute bleiben an Seite und Kopie; eine gelöschte
// Seite kommt aus einer 0600-Kopie mit 0600 zurück, nie lesbarer.
TEST_F(FremderBaum, RechteUndAttributeBleiben) {
    const std::string seite = tmp / "web/index.htm";
    fs::permissions(seite, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const bool attribute = ::setxattr(seite.c_str(), "user.herkunft", "autor", 5, 0) == 0;

    ASSERT_EQ(Starten({"-q", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    for (const std::string& pfad : {seite, tmp / "web/index.~htm"}) {
        EXPECT_EQ(fs::status(pfad).permissions(),
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
            << pfad;
        if (attribute) {
            char wert[16] = {};
            EXPECT_EQ(::getxattr(pfad.c_str(), "user.herkunft", wert, sizeof wert), 5) << pfad;
            EXPECT_EQ(std::string(wert), "autor") << pfad;
        }
    }

    fs::remove(seite);
    fs::permissions(tmp / "web/index.~htm", fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    ASSERT_EQ(Starten({"-q", "--zuruecksetzen", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    EXPECT_EQ(Lesen(seite), "<p>Start</p>\n");
    EXPECT_EQ(fs::status(seite).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// Eine Zwischendatei, die ein getöteter Lauf hinterließ, räumt der nächste weg.
TEST_F(FremderBaum, ZwischendateiVerschwindet) {
    Schreiben(tmp / "web/.index.htm.seitenmantel-Ab12Cd", "halb");
    Schreiben(tmp / "web/.index.htm.anderes", "bleibt");
    ASSERT_EQ(Starten({"-q", "web/index.htm"}, "", tmp.Pfad()).exitCode, 0);
    EXPECT_EQ(Eintraege(tmp / "web"), (std::set<std::string>{"index.htm", "index.~htm", "unter",
                                                            ".index.htm.anderes"}));
}

// Zwei Läufe zugleich auf demselben Baum, Umwandeln gegen Zurücksetzen und
// Zurücksetzen gegen Zurücksetzen: danach bringt --alle jedes Original zurück.
TEST_F(FremderBaum, ZweiLaeufeZugleichVerlierenNichts) {
    std::map<std::string, std::string> originale;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "web/s" + std::to_string(i) + ".htm";
        originale[name] = "<p>Seite " + std::to_string(i) + "</p>" + (i % 2 ? "\n" : "");
        Schreiben(tmp / name, originale[name]);
    }
    originale["web/index.htm"] = "<p>Start</p>\n";
    originale["web/unter/seite.htm"] = "<p>Unter</p>";
    for (int runde = 0; runde < 3; ++runde) {
        std::thread umwandeln([&] {
            for (int i = 0; i < 2; ++i)
                Starten({"-q", "-r", i % 2 ? "-mhtml" : "-mjs", "web"}, "", tmp.Pfad());
        });
        std::thread zurueck1([&] { Starten({"-q", "--zuruecksetzen", "-r", "web"}, "", tmp.Pfad()); });
        std::thread zurueck2([&] { Starten({"-q", "--zuruecksetzen", "-r", "web"}, "", tmp.Pfad()); });
        umwandeln.join();
        zurueck1.join();
        zurueck2.join();
    }
    Starten({"-q", "--zuruecksetzen", "--alle", "-r", "web"}, "", tmp.Pfad());
    for (const auto& [name, inhalt] : originale)
        EXPECT_EQ(Lesen(tmp / name), inhalt) << name;
    for (const auto& name : Eintraege(tmp / "web"))
        EXPECT_EQ(name.find('~'), std::string::npos) << name;
}

// Steuerzeichen in Dateinamen kommen nicht roh ans Terminal.
TEST_F(FremderBaum, NamenMitSteuerzeichen) {
    Schreiben(tmp / "web/a\x1b[2Jb.htm", "<p>x</p>");
    const auto lauf = Starten({"-v", "-r", "web"}, "", tmp.Pfad());
    EXPECT_EQ(lauf.exitCode, 0);
    EXPECT_EQ(lauf.ausgabe.find('\x1b'), std::string::npos);
    EXPECT_NE(lauf.ausgabe.find("a\\x1b[2Jb.htm"), std::string::npos) << lauf.ausgabe;
}

// Was jemand während des Umwandelns speichert oder gegen einen Link tauscht,
// wird nicht überschrieben, und keine Kopie bleibt zurück. Der Codierer ist
// die Stelle zwischen Lesen und Ersetzen.
std::string tauschSeite;
std::string tauschZiel; // leer: speichern statt tauschen
std::string Tauscher(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    if (tauschZiel.empty()) {
        Schreiben(tauschSeite, "<p>gerade gespeichert</p>");
    } else {
        fs::rename(tauschSeite, tauschSeite + ".weg");
        fs::create_symlink(tauschZiel, tauschSeite);
    }
    return SeiteCodieren(text, optionen, erwartung);
}

TEST_F(FremderBaum, UnterdessenGeaendertBleibtStehen) {
    tauschSeite = tmp / "web/index.htm";
    for (const std::string& ziel : {std::string(), tmp / "draussen/passwd"}) {
        tauschZiel = ziel;
        try {
            DateiKonvertieren(tauschSeite, true, TCodierOptionen{}, Tauscher);
            ADD_FAILURE() << "kein Fehler";
        } catch (const EDateiPfadFehler& e) {
            EXPECT_EQ(std::string(e.what()), MeldungUnterdessenGeaendert(tauschSeite));
        }
        EXPECT_FALSE(fs::exists(tmp / "web/index.~htm"));
        DraussenUnberuehrt();
        if (ziel.empty()) {
            EXPECT_EQ(Lesen(tauschSeite), "<p>gerade gespeichert</p>");
        } else {
            EXPECT_TRUE(fs::is_symlink(tauschSeite));
            EXPECT_EQ(Lesen(tauschSeite + ".weg"), "<p>gerade gespeichert</p>");
        }
    }
}

} // namespace
