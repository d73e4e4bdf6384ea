// Fehler, die sich auf echten Dateien nicht herbeiführen lassen, über
// Prüfstellen: ein fehlerhafter Codierer, ein scheiterndes fchown oder unlink,
// ein Dateisystem ohne O_TMPFILE oder ohne Tausch in einem Schritt, eines, das
// in Stücken liest, und eine Datei, die beim Lesen wächst.
#include "dateien/dateien.h"

#include "codierung/textmodell.h"
#include "dateien/dateizugriff.h"

#include "hilfen.h"

#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using testhilfen::Eintraege;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::TTempOrdner;

namespace {

bool fchownScheitert = false;
bool ohneTmpfile = false;
// So oft scheitert unlink eines versteckten Namens noch.
int unlinkScheitert = 0;
// unlink einer Sicherungskopie scheitert.
bool kopieBleibt = false;
// read liefert höchstens so viele Bytes (0: so viele wie erbeten).
std::size_t leseStueck = 0;
// Läuft beim nächsten read einmal.
std::function<void()> beimLesen;
bool ohneTausch = false;
// Läuft einmal unmittelbar vor dem nächsten Tausch.
std::function<void()> vorDemTausch;

} // namespace

extern "C" ssize_t __real_read(int fd, void* ziel, std::size_t n);
extern "C" ssize_t __wrap_read(int fd, void* ziel, std::size_t n) {
    if (beimLesen) std::exchange(beimLesen, nullptr)();
    return __real_read(fd, ziel, leseStueck > 0 && n > leseStueck ? leseStueck : n);
}

// Mit protokollieren: die Schritte, die eine Datei auf die Platte bringen und
// ihr einen Namen geben, in ihrer Reihenfolge.
bool protokollieren = false;
std::vector<std::string> protokoll;

// Das Linken leitet jedes fchown, openat, unlinkat, fsync, linkat und renameat
// hierher (-Wl,--wrap=...).
extern "C" int __real_fchown(int fd, uid_t benutzer, gid_t gruppe);
extern "C" int __wrap_fchown(int fd, uid_t benutzer, gid_t gruppe) {
    if (fchownScheitert) {
        errno = EPERM;
        return -1;
    }
    return __real_fchown(fd, benutzer, gruppe);
}

extern "C" int __real_fsync(int fd);
extern "C" int __wrap_fsync(int fd) {
    if (protokollieren) {
        struct stat info {};
        ::fstat(fd, &info);
        protokoll.push_back(S_ISDIR(info.st_mode) ? "fsync Ordner" : "fsync Datei");
    }
    return __real_fsync(fd);
}

extern "C" int __real_linkat(int von, const char* alt, int nach, const char* neu, int flags);
extern "C" int __wrap_linkat(int von, const char* alt, int nach, const char* neu, int flags) {
    if (protokollieren) protokoll.push_back(std::string("Name ") + neu);
    return __real_linkat(von, alt, nach, neu, flags);
}

extern "C" int __real_renameat(int von, const char* alt, int nach, const char* neu);
extern "C" int __wrap_renameat(int von, const char* alt, int nach, const char* neu) {
    if (protokollieren) protokoll.push_back(std::string("Ersetzt ") + neu);
    return __real_renameat(von, alt, nach, neu);
}

extern "C" int __real_renameat2(int von, const char* alt, int nach, const char* neu,
                                unsigned int flags);
extern "C" int __wrap_renameat2(int von, const char* alt, int nach, const char* neu,
                                unsigned int flags) {
    if (ohneTausch) {
        errno = EINVAL;
        return -1;
    }
    if (vorDemTausch) std::exchange(vorDemTausch, nullptr)();
    // Getauscht wird auch, um eine Seite zu ersetzen.
    if (protokollieren) protokoll.push_back(std::string("Ersetzt ") + neu);
    return __real_renameat2(von, alt, nach, neu, flags);
}

extern "C" int __real_openat(int ordner, const char* pfad, int flags, ...);
extern "C" int __wrap_openat(int ordner, const char* pfad, int flags, ...) {
    mode_t rechte = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list argumente;
        va_start(argumente, flags);
        rechte = va_arg(argumente, mode_t);
        va_end(argumente);
    }
    if (ohneTmpfile && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return __real_openat(ordner, pfad, flags, rechte);
}

// Namen im Ordner: ein versteckter beginnt mit ".", eine Kopie trägt ".~".
extern "C" int __real_unlinkat(int ordner, const char* name, int flags);
extern "C" int __wrap_unlinkat(int ordner, const char* name, int flags) {
    if (unlinkScheitert > 0 && name[0] == '.') {
        --unlinkScheitert;
        errno = EIO;
        return -1;
    }
    if (kopieBleibt && std::string_view(name).find(".~") != std::string_view::npos) {
        errno = EIO;
        return -1;
    }
    return __real_unlinkat(ordner, name, flags);
}

namespace {

TCodierOptionen HtmlModus() {
    TCodierOptionen optionen;
    optionen.Codierung = cdHTML;
    return optionen;
}

// Die Meldung des Dateifehlers, den die Aktion wirft, oder nichts.
std::optional<std::string> Meldung(const std::function<void()>& aktion) {
    try {
        aktion();
    } catch (const EDateiPfadFehler& e) {
        return e.what();
    }
    return std::nullopt;
}

// Wie ein Überlauf in einem Codierer: ein NUL mitten im Ergebnis, bei jeder
// Seite, die "kaputt" enthält. Die Zeilenregeln schnitten die Datei dort ab.
std::string NulImErgebnis(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    std::string ergebnis = SeiteCodieren(text, optionen, erwartung);
    if (text.find("kaputt") != std::string_view::npos)
        ergebnis.insert(ergebnis.size() / 2, 1, '\0');
    return ergebnis;
}

const std::string Kaputt = "<p>kaputt</p>\n<p>mehr</p>\n";

struct TNulFall {
    const char* name;
    bool liste;
    bool sicherung;
};

void PrintTo(const TNulFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class ErgebnisMitNul : public testing::TestWithParam<TNulFall> {};

// Die Datei davor ist umgewandelt, die mit dem NUL-Ergebnis bleibt, wie sie
// war, ohne Sicherung, und die danach ist unberührt.
TEST_P(ErgebnisMitNul, WirdNieGeschrieben) {
    const TNulFall& fall = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "a");
    Schreiben(tmp / "b.htm", Kaputt);
    Schreiben(tmp / "c.htm", "c");
    std::vector<std::string> fertig;
    try {
        if (fall.liste) {
            DateilisteKonvertieren(
                {tmp / "a.htm", tmp / "b.htm", tmp / "c.htm"}, fall.sicherung, HtmlModus(), {},
                [&](std::size_t i) { fertig.push_back(std::to_string(i)); }, NulImErgebnis);
        } else {
            for (const char* name : {"a.htm", "b.htm", "c.htm"}) {
                DateiKonvertieren(tmp / name, fall.sicherung, HtmlModus(), NulImErgebnis);
                fertig.push_back(name);
            }
        }
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_STREQ(e.what(), MeldungSchreibfehler);
        EXPECT_EQ(e.Pfad(), tmp / "b.htm");
    }
    EXPECT_EQ(fertig.size(), 1u);
    EXPECT_EQ(Lesen(tmp / "a.htm"), "&#97;\r\n");
    EXPECT_EQ(Lesen(tmp / "b.htm"), Kaputt);
    EXPECT_EQ(Lesen(tmp / "c.htm"), "c");
    std::set<std::string> erwartet{"a.htm", "b.htm", "c.htm"};
    if (fall.sicherung) erwartet.insert("a.~htm");
    EXPECT_EQ(Eintraege(tmp.Pfad()), erwartet);
}

INSTANTIATE_TEST_SUITE_P(Aufrufe, ErgebnisMitNul,
                         testing::Values(TNulFall{"EinzelnMitSicherung", false, true},
                                         TNulFall{"EinzelnOhneSicherung", false, false},
                                         TNulFall{"ListeMitSicherung", true, true},
                                         TNulFall{"ListeOhneSicherung", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Eine Datei eines anderen Eigentümers behält ihn; wo er sich nicht setzen
// lässt, bleibt sie, wie sie war, statt still den Eigentümer zu wechseln.
class FremdeDatei : public testing::TestWithParam<bool> {
  protected:
    void TearDown() override { fchownScheitert = false; }
};

TEST_P(FremdeDatei, BehaeltEigentuemerOderBleibtUnveraendert) {
    if (::geteuid() != 0) GTEST_SKIP() << "eine fremde Datei anlegen kann nur root";
    const bool scheitert = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "x");
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chown((tmp / "index.htm").c_str(), nobody, nobody), 0);

    fchownScheitert = scheitert;
    // Schon die Sicherungskopie bekäme den Eigentümer nicht: sie entsteht
    // nicht, und die Seite bleibt.
    EXPECT_EQ(Meldung([&] { DateiKonvertieren(tmp / "index.htm", true, HtmlModus()); }),
              scheitert ? std::optional(MeldungNichtErstellt(tmp / "index.~htm")) : std::nullopt);

    struct stat info {};
    ASSERT_EQ(::stat((tmp / "index.htm").c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody);
    EXPECT_EQ(info.st_gid, nobody);
    EXPECT_EQ(Lesen(tmp / "index.htm"), scheitert ? "x" : "&#120;\r\n");
    const std::set<std::string> erwartet = scheitert
                                               ? std::set<std::string>{"index.htm"}
                                               : std::set<std::string>{"index.htm", "index.~htm"};
    EXPECT_EQ(Eintraege(tmp.Pfad()), erwartet);
    if (!scheitert) {
        ASSERT_EQ(::stat((tmp / "index.~htm").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, nobody);
        EXPECT_EQ(info.st_gid, nobody);
    }
}

INSTANTIATE_TEST_SUITE_P(Fchown, FremdeDatei, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Scheitert" : "Gelingt");
});

// Ohne O_TMPFILE trägt die neue Datei bis zum Umbenennen einen versteckten
// Namen. Lässt er sich nach dem Benennen der Sicherung nicht entfernen, hätte
// sie zwei Namen: dann lieber keine Sicherung und eine Meldung, und die Seite
// bleibt, wie sie war.
class OhneTmpfile : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { ohneTmpfile = true; }
    void TearDown() override {
        ohneTmpfile = false;
        unlinkScheitert = 0;
    }
};

TEST_P(OhneTmpfile, VersteckterNameBleibtNieZurueck) {
    const bool scheitert = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "x");

    unlinkScheitert = scheitert ? 1 : 0;
    EXPECT_EQ(Meldung([&] { DateiKonvertieren(tmp / "index.htm", true, HtmlModus()); }),
              scheitert ? std::optional(MeldungNichtErstellt(tmp / "index.~htm")) : std::nullopt);

    EXPECT_EQ(Lesen(tmp / "index.htm"), scheitert ? "x" : "&#120;\r\n");
    const std::set<std::string> erwartet = scheitert
                                               ? std::set<std::string>{"index.htm"}
                                               : std::set<std::string>{"index.htm", "index.~htm"};
    EXPECT_EQ(Eintraege(tmp.Pfad()), erwartet);
}

INSTANTIATE_TEST_SUITE_P(Unlink, OhneTmpfile, testing::Bool(), [](const auto& info) {
    return std::string(info.param ? "Scheitert" : "Gelingt");
});

// Ein Codierer, der ein Byte in der Mitte des Ergebnisses verfälscht, wie ein
// Fehler beim Schreiben der Ausgabe.
std::string Verfaelscht(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    std::string ergebnis = SeiteCodieren(text, optionen, erwartung);
    ergebnis[ergebnis.size() / 2] = static_cast<char>(ergebnis[ergebnis.size() / 2] ^ 1);
    return ergebnis;
}

struct TVerfaelschtFall {
    const char* name;
    TCodierung codierung;
    bool kommentareLoeschen;
    std::string seite;
};

void PrintTo(const TVerfaelschtFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class ErgebnisVerfaelscht : public testing::TestWithParam<TVerfaelschtFall> {};

// Die Prüfung hält das verfälschte Ergebnis auf: die Datei davor ist
// umgewandelt, die verfälschte und alles danach bleiben, wie sie waren, ohne
// Sicherung. Ohne Prüfung stünde das verfälschte Ergebnis in der Datei.
TEST_P(ErgebnisVerfaelscht, OriginalUndOrdnerBleiben) {
    const TVerfaelschtFall& fall = GetParam();
    TCodierOptionen optionen;
    optionen.Codierung = fall.codierung;
    optionen.KommentareLoeschen = fall.kommentareLoeschen;
    TTempOrdner tmp;
    // Mit Adresse: auch der Mail-Modus hat in a.htm etwas umzuwandeln.
    Schreiben(tmp / "a.htm", "a@example.org\r\n");
    Schreiben(tmp / "b.htm", fall.seite);
    Schreiben(tmp / "c.htm", "c");
    std::size_t fertig = 0;
    const auto meldung = Meldung([&] {
        DateilisteKonvertieren(
            {tmp / "a.htm", tmp / "b.htm", tmp / "c.htm"}, true, optionen, {},
            [&](std::size_t) { ++fertig; },
            [](std::string_view text, TCodierOptionen o, TErwartung& e) {
                return text.starts_with("a") ? SeiteCodieren(text, o, e) : Verfaelscht(text, o, e);
            });
    });
    ASSERT_TRUE(meldung);
    const std::string anfang =
        "Datei " + (tmp / "b.htm") + ": Prüfung des Ergebnisses fehlgeschlagen (";
    EXPECT_EQ(meldung->substr(0, anfang.size()), anfang);
    EXPECT_EQ(fertig, 1u);
    EXPECT_EQ(Lesen(tmp / "b.htm"), fall.seite);
    EXPECT_EQ(Lesen(tmp / "c.htm"), "c");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"a.htm", "a.~htm", "b.htm", "c.htm"}));

    EXPECT_EQ(
        Meldung([&] { DateiKonvertieren(tmp / "b.htm", true, optionen, Verfaelscht, false); }),
        std::nullopt);
    TErwartung erwartung;
    std::string verfaelscht = Verfaelscht(fall.seite, optionen, erwartung);
    ZeilenNormalisieren(verfaelscht);
    EXPECT_EQ(Lesen(tmp / "b.htm"), verfaelscht);
}

const std::string Seite = "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"></head>\r\n"
                          "<body><p>Gr\xC3\xBC\xC3\x9F"
                          "e</p><!-- Kommentar --></body></html>\r\n";
const std::string SeiteKoi8 = "<meta charset=\"koi8-r\"><p>\xF0\xD2\xC9\xD7\xC5\xD4</p>\r\n";

INSTANTIATE_TEST_SUITE_P(
    Modi, ErgebnisVerfaelscht,
    testing::Values(TVerfaelschtFall{"Js", cdJavaScript, false, Seite},
                    TVerfaelschtFall{"Js2", cdJavaScriptVer2, false, Seite},
                    TVerfaelschtFall{"Html", cdHTML, false, Seite},
                    TVerfaelschtFall{"HtmlOhneKommentare", cdHTML, true, Seite},
                    TVerfaelschtFall{"JsKoi8", cdJavaScript, false, SeiteKoi8},
                    TVerfaelschtFall{"HtmlKoi8", cdHTML, false, SeiteKoi8},
                    TVerfaelschtFall{"Mail", cdMail, false, "<p>Post an info@example.org</p>\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lässt sich die Kopie nach dem Zurücksetzen nicht entfernen, ist die Seite
// schon zurückgesetzt und die Kopie hält denselben Inhalt: nichts geht verloren.
TEST(ZuruecksetzenKopieBleibt, SeiteZurueckKopieNochDa) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "&#97;&#108;&#116;\r\n"); // "alt" in der HTML-Codierung
    Schreiben(tmp / "index.~htm", "alt");
    kopieBleibt = true;
    const auto meldung = Meldung([&] { DateiZuruecksetzen(tmp / "index.htm", false); });
    kopieBleibt = false;
    EXPECT_EQ(meldung, MeldungNichtEntfernt(tmp / "index.~htm"));
    EXPECT_EQ(Lesen(tmp / "index.htm"), "alt");
    EXPECT_EQ(Lesen(tmp / "index.~htm"), "alt");
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"index.htm", "index.~htm"}));
}

// Ein Absturz lässt die alte oder die neue Seite, nie eine leere: Kopie und
// neue Seite sind auf der Platte, bevor sie ihren Namen bekommen, und der
// Ordner hält den Namen der Kopie, bevor die Seite ersetzt wird.
TEST(AufDerPlatte, ErstInhaltDannName) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "x");
    protokoll.clear();
    protokollieren = true;
    DateiKonvertieren(tmp / "index.htm", true, HtmlModus());
    protokollieren = false;
    ASSERT_FALSE(protokoll.empty());
    // Ohne O_TMPFILE bekäme die neue Seite erst einen Zwischennamen.
    std::vector<std::string> ohneZwischenname;
    for (const std::string& schritt : protokoll)
        if (!schritt.starts_with("Name .index.htm.seitenmantel-"))
            ohneZwischenname.push_back(schritt);
    EXPECT_EQ(ohneZwischenname,
              (std::vector<std::string>{"fsync Datei", "Name index.~htm", "fsync Ordner",
                                        "fsync Datei", "Ersetzt index.htm", "fsync Ordner"}));
}

// Im Stapel warten die Seiten eines Ordners gemeinsam: alle Inhalte in einem
// Zug (und nur sie), dann die Namen der Kopien und ein fsync des
// Ordners, dann erst das Ersetzen und ein letzter fsync. Dazwischen steht keine
// Seite ersetzt da, und jede Kopie bekommt ihren Namen erst mit ganzem Inhalt.
TEST(AufDerPlatte, StapelWartetGemeinsam) {
    TTempOrdner tmp;
    const std::vector<std::string> namen = {"a.htm", "b.htm", "c.htm"};
    for (const std::string& name : namen)
        Schreiben(tmp / name, name);
    TStapel stapel;
    protokoll.clear();
    protokollieren = true;
    for (std::size_t i = 0; i < namen.size(); ++i) {
        stapel.Naechste(i);
        SeiteUmwandeln(OrtVonPfad(tmp / namen[i]), HtmlModus(), TDateiRegeln{}, SeiteCodieren,
                       &stapel);
    }
    EXPECT_EQ(Lesen(tmp / "a.htm"), "a.htm");
    stapel.Abschliessen();
    protokollieren = false;
    EXPECT_TRUE(stapel.FehlerAbholen().empty());
    std::vector<std::string> schritte;
    for (const std::string& schritt : protokoll)
        if (!schritt.starts_with("Name .") && !schritt.starts_with("Ersetzt ."))
            schritte.push_back(schritt);
    EXPECT_EQ(schritte,
              (std::vector<std::string>{"fsync Datei", "fsync Datei", "fsync Datei", "fsync Datei",
                                        "fsync Datei", "fsync Datei", "Name a.~htm", "Name b.~htm",
                                        "Name c.~htm", "fsync Ordner", "Ersetzt a.htm",
                                        "Ersetzt b.htm", "Ersetzt c.htm", "fsync Ordner"}));
    for (const std::string& name : namen)
        EXPECT_EQ(Lesen(tmp / TKopieNamen(name).Name(1)), name);
    EXPECT_EQ(Lesen(tmp / "b.htm"), "&#98;&#46;&#104;&#116;&#109;\r\n");
    EXPECT_EQ(Eintraege(tmp.Pfad()).size(), 6u);
}

} // namespace

namespace {

// Etwa 300 KB: viele Stücke von 64 KiB, wie sie FUSE und Netzdateisysteme liefern.
std::string GrosseSeite() {
    std::string seite;
    for (int i = 0; i < 12000; ++i)
        seite += "<p>Zeile " + std::to_string(i) + "</p>\n";
    return seite;
}

class InStuecken : public testing::Test {
  protected:
    void TearDown() override { leseStueck = 0; }
};

// Jedes Stück zählt: Seite und Kopie sind ganz, auch das Zurücksetzen.
TEST_F(InStuecken, SeiteUndKopieBleibenGanz) {
    TTempOrdner tmp;
    TTempOrdner vergleich;
    const std::string seite = GrosseSeite();
    Schreiben(tmp / "index.htm", seite);
    Schreiben(vergleich / "index.htm", seite);
    DateiKonvertieren(vergleich / "index.htm", false, HtmlModus());

    leseStueck = 65536;
    DateiKonvertieren(tmp / "index.htm", true, HtmlModus());
    EXPECT_EQ(Lesen(tmp / "index.~htm"), seite);
    EXPECT_EQ(Lesen(tmp / "index.htm"), Lesen(vergleich / "index.htm"));
    DateiZuruecksetzen(tmp / "index.htm", false);
    EXPECT_EQ(Lesen(tmp / "index.htm"), seite);
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
}

// Wächst die Seite, während sie gelesen wird, schreibt gerade jemand: sie
// bleibt, wie sie ist, ohne Kopie.
TEST_F(InStuecken, WachsendeSeiteBleibt) {
    TTempOrdner tmp;
    const std::string seite = GrosseSeite();
    Schreiben(tmp / "index.htm", seite);
    leseStueck = 65536;
    beimLesen = [&] { Schreiben(tmp / "index.htm", seite + "<p>neu</p>\n"); };
    EXPECT_EQ(Meldung([&] { DateiKonvertieren(tmp / "index.htm", true, HtmlModus()); }),
              MeldungBeimLesenGeaendert(tmp / "index.htm"));
    EXPECT_EQ(Lesen(tmp / "index.htm"), seite + "<p>neu</p>\n");
    EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"});
}

class OhneTausch : public testing::Test {
  protected:
    void TearDown() override { ohneTausch = false; }
};

// Ein Dateisystem ohne Tausch in einem Schritt: erzwungen mit alle kommt
// dasselbe heraus, nur über Umbenennen.
TEST_F(OhneTausch, ErzwungenBehaeltJedenStand) {
    for (const bool tauschen : {true, false}) {
        ohneTausch = !tauschen;
        TTempOrdner tmp;
        Schreiben(tmp / "a.htm", "v1");
        DateiKonvertieren(tmp / "a.htm", true, HtmlModus());
        Schreiben(tmp / "a.htm", "v2");
        DateiKonvertieren(tmp / "a.htm", true, HtmlModus());
        Schreiben(tmp / "a.htm", "v3");
        const TZuruecksetzen z = DateiZuruecksetzen(tmp / "a.htm", true, false, true);
        EXPECT_EQ(Lesen(tmp / "a.htm"), "v1") << tauschen;
        EXPECT_EQ(Lesen(tmp / "a.~htm"), "v2") << tauschen;
        EXPECT_EQ(Lesen(tmp / "a.~~htm"), "v3") << tauschen;
        EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"a.htm", "a.~htm", "a.~~htm"}))
            << tauschen;
        EXPECT_EQ(z.Gesichert, tmp / "a.~~htm");
        EXPECT_EQ(z.Behalten, (std::vector<std::pair<std::string, std::string>>{
                                  {tmp / "a.~~htm", tmp / "a.~htm"}}));
    }
}

// Speichert jemand die Seite nach der letzten Prüfung, unmittelbar vor dem
// Ersetzen: der Tausch in einem Schritt zeigt es, wird zurückgenommen, und
// das Gespeicherte bleibt, einzeln wie im Stapel.
TEST(AufDerPlatte, SpeichernVorDemTauschBleibt) {
    for (const bool mitStapel : {false, true}) {
        TTempOrdner tmp;
        Schreiben(tmp / "index.htm", "alt");
        vorDemTausch = [&] { Schreiben(tmp / "index.htm", "gespeichert"); };
        TStapel stapel;
        const auto meldung = Meldung([&] {
            SeiteUmwandeln(OrtVonPfad(tmp / "index.htm"), HtmlModus(), TDateiRegeln{},
                           SeiteCodieren, mitStapel ? &stapel : nullptr);
        });
        stapel.Abschliessen();
        const auto fehler = stapel.FehlerAbholen();
        vorDemTausch = nullptr;
        if (mitStapel) {
            ASSERT_EQ(fehler.size(), 1u);
            EXPECT_EQ(fehler[0].second, MeldungUnterdessenGeaendert(tmp / "index.htm"));
        } else {
            EXPECT_EQ(meldung, MeldungUnterdessenGeaendert(tmp / "index.htm"));
        }
        EXPECT_EQ(Lesen(tmp / "index.htm"), "gespeichert") << mitStapel;
        EXPECT_EQ(Eintraege(tmp.Pfad()), std::set<std::string>{"index.htm"}) << mitStapel;
    }
}

} // namespace
