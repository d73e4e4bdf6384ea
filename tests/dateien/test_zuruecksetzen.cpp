// Zurücksetzen aus den Sicherungskopien: jede Generation Byte für Byte, und
// bei jedem Fehler bleibt alles wiederherstellbar.
#include "dateien/dateien.h"

#include "codierung/textmodell.h"
#include "dateien/dateizugriff.h"
#include "hilfen.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::ImKindprozess;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::TTempOrdner;

namespace {

// Zwei Seiten in zwei Ordnern, eine mit LF, eine ohne Zeilenende am Schluss.
const std::map<std::string, std::string> Baum = {
    {"index.htm", "<p>Start \xC3\xA4</p>\r\n<p>zwei</p>\r\n"},
    {"unter/seite.HTML", "<h1>Titel</h1>\n<p>ohne Ende</p>"},
};

std::vector<std::string> Pfade(const TTempOrdner& tmp) {
    std::vector<std::string> pfade;
    for (const auto& [name, inhalt] : Baum)
        pfade.push_back(tmp / name);
    return pfade;
}

// Inhalt jeder Datei unter dem Ordner, mit Pfad relativ zu ihm.
std::map<std::string, std::string> Stand(const fs::path& ordner) {
    std::map<std::string, std::string> stand;
    for (const auto& e : fs::recursive_directory_iterator(ordner))
        if (e.is_regular_file())
            stand[fs::relative(e.path(), ordner).string()] = Lesen(e.path().string());
    return stand;
}

class Zuruecksetzen : public testing::TestWithParam<int> {
  protected:
    // Wandelt den Baum so oft um wie der Parameter, abwechselnd in js, html und
    // js2, und merkt sich den Stand vor jedem Lauf.
    void SetUp() override {
        fs::create_directory(tmp_.Pfad() / "unter");
        for (const auto& [name, inhalt] : Baum)
            Schreiben(tmp_ / name, inhalt);
        constexpr TCodierung modi[] = {cdJavaScript, cdHTML, cdJavaScriptVer2};
        for (int lauf = 0; lauf < GetParam(); ++lauf) {
            staende_.push_back(Stand(tmp_.Pfad()));
            TCodierOptionen optionen;
            optionen.Codierung = modi[lauf % 3];
            // Ausdrücklich erneut: sonst übersprängen die Läufe ihr eigenes Ergebnis.
            TDateiRegeln regeln;
            regeln.Erneut = true;
            for (const std::string& pfad : Pfade(tmp_))
                SeiteUmwandeln(OrtVonPfad(pfad), optionen, regeln);
        }
    }

    TTempOrdner tmp_;
    std::vector<std::map<std::string, std::string>> staende_;
};

// Jedes Zurücksetzen holt die vorige Generation, wie ihre Kopie sie hält, und
// nimmt genau diese Kopie weg: der Baum ist danach wie vor dem Lauf.
TEST_P(Zuruecksetzen, JedeGenerationByteFuerByte) {
    for (int lauf = GetParam() - 1; lauf >= 0; --lauf) {
        for (const std::string& pfad : Pfade(tmp_)) {
            const std::string kopie = Sicherungskopien(pfad).back();
            const std::string inhalt = Lesen(kopie);
            const TZuruecksetzen z = DateiZuruecksetzen(pfad, false);
            EXPECT_EQ(z.Quelle, kopie);
            EXPECT_EQ(z.Entfernt, std::vector<std::string>{kopie});
            EXPECT_EQ(z.GroesseNachher, inhalt.size());
            EXPECT_EQ(Lesen(pfad), inhalt);
        }
        EXPECT_EQ(Stand(tmp_.Pfad()), staende_[static_cast<std::size_t>(lauf)]) << "Lauf " << lauf;
    }
    const std::string pfad = tmp_ / "index.htm";
    try {
        DateiZuruecksetzen(pfad, false);
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_EQ(e.what(), MeldungKeineSicherungskopie(pfad));
    }
    EXPECT_EQ(Stand(tmp_.Pfad()), staende_.front());
}

// alle: zurück zum Original, Byte für Byte; die ganze Reihe fällt weg.
TEST_P(Zuruecksetzen, AlleHoltDasOriginal) {
    for (const std::string& pfad : Pfade(tmp_)) {
        const std::vector<std::string> kopien = Sicherungskopien(pfad);
        ASSERT_EQ(kopien.size(), static_cast<std::size_t>(GetParam()));
        const TZuruecksetzen z = DateiZuruecksetzen(pfad, true);
        EXPECT_EQ(z.Quelle, kopien.front());
        EXPECT_EQ(z.Entfernt, std::vector<std::string>(kopien.rbegin(), kopien.rend()));
    }
    EXPECT_EQ(Stand(tmp_.Pfad()), staende_.front());
}

// Der Probelauf plant wie das Zurücksetzen, schreibt aber nichts.
TEST_P(Zuruecksetzen, ProbelaufSchreibtNichts) {
    const auto vorher = Stand(tmp_.Pfad());
    for (const bool alle : {false, true}) {
        for (const std::string& pfad : Pfade(tmp_)) {
            const std::vector<std::string> kopien = Sicherungskopien(pfad);
            const TZuruecksetzen z = DateiZuruecksetzen(pfad, alle, true);
            EXPECT_EQ(z.Quelle, alle ? kopien.front() : kopien.back());
            EXPECT_EQ(z.GroesseVorher, Lesen(pfad).size());
            EXPECT_EQ(z.GroesseNachher, Lesen(z.Quelle).size());
        }
    }
    EXPECT_EQ(Stand(tmp_.Pfad()), vorher);
}

INSTANTIATE_TEST_SUITE_P(Laeufe, Zuruecksetzen, testing::Values(1, 2, 3),
                         [](const auto& info) { return std::to_string(info.param) + "Laeufe"; });

struct TFehlerFall {
    const char* name;
    bool alle;
    // Richtet den Ordner ein; index.htm liegt schon darin.
    std::function<void(const TTempOrdner&)> vorbereiten;
    std::function<std::string(const TTempOrdner&)> meldung;
    // Im Kindprozess vor dem Abgeben der Rechte.
    std::function<void()> grenze = {};
};

void PrintTo(const TFehlerFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class ZuruecksetzenScheitert : public testing::TestWithParam<TFehlerFall> {};

// Meldung, und Seite und Kopien bleiben, wie sie waren; keine temporäre Datei.
TEST_P(ZuruecksetzenScheitert, NichtsGehtVerloren) {
    const TFehlerFall& fall = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", "&#120;\r\n");
    fall.vorbereiten(tmp);
    const auto eintraege = Eintraege(tmp.Pfad());
    const auto vorher = Stand(tmp.Pfad());

    const auto meldung = ImKindprozess(
        tmp.Pfad(), [&] { DateiZuruecksetzen(tmp / "index.htm", fall.alle); }, fall.grenze);

    EXPECT_EQ(meldung, fall.meldung(tmp));
    EXPECT_EQ(Eintraege(tmp.Pfad()), eintraege);
    for (const auto& e : fs::directory_iterator(tmp.Pfad()))
        fs::permissions(e.path(), fs::perms::owner_read, fs::perm_options::add);
    EXPECT_EQ(Stand(tmp.Pfad()), vorher);
}

// Etwa 8 KB: mehr, als die Grenze unten schreiben lässt.
std::string GrosseKopie() {
    std::string seite;
    for (int i = 0; i < 400; ++i)
        seite += "<p>Hallo Welt</p>\r\n";
    return seite;
}

// Die Seite, wie die HTML-Codierung sie aus text in die Datei schreibt: nur
// so ein Ergebnis setzt das Zurücksetzen ohne Erzwingen zurück.
std::string CodiertVon(const std::string& text, TCodierung modus = cdHTML) {
    TCodierOptionen optionen;
    optionen.Codierung = modus;
    std::string zeilen = text;
    ZeilenNormalisieren(zeilen);
    std::string ergebnis = SeiteCodieren(zeilen, optionen);
    ZeilenNormalisieren(ergebnis);
    return ergebnis;
}

std::string HtmlVon(const std::string& text) {
    return CodiertVon(text);
}

const auto VollePlatte = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit grenze{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &grenze) != 0) throw std::runtime_error("setrlimit");
};

INSTANTIATE_TEST_SUITE_P(
    Fehler, ZuruecksetzenScheitert,
    testing::Values(
        TFehlerFall{
            "OhneKopie", false, [](const TTempOrdner&) {},
            [](const TTempOrdner& t) { return MeldungKeineSicherungskopie(t / "index.htm"); }},
        // Eine Kopie mit zwei Tilden allein ist keine Reihe: die erste fehlt.
        TFehlerFall{
            "NurKopieNachLuecke", false,
            [](const TTempOrdner& t) { Schreiben(t / "index.~~htm", "alt"); },
            [](const TTempOrdner& t) { return MeldungKeineSicherungskopie(t / "index.htm"); }},
        TFehlerFall{"KopieIstOrdner", false,
                    [](const TTempOrdner& t) { fs::create_directory(t / "index.~htm"); },
                    [](const TTempOrdner& t) { return MeldungKeineDatei(t / "index.~htm"); }},
        TFehlerFall{"AlleMitOrdnerInDerReihe", true,
                    [](const TTempOrdner& t) {
                        Schreiben(t / "index.~htm", "alt");
                        fs::create_directory(t / "index.~~htm");
                        Schreiben(t / "index.~~~htm", "neuer");
                    },
                    [](const TTempOrdner& t) { return MeldungKeineDatei(t / "index.~~htm"); }},
        TFehlerFall{"KopieUnlesbar", false,
                    [](const TTempOrdner& t) {
                        Schreiben(t / "index.~htm", "alt");
                        Schreiben(t / "index.~~htm", "neuer");
                        fs::permissions(t / "index.~~htm", fs::perms::none,
                                        fs::perm_options::replace);
                    },
                    [](const TTempOrdner& t) { return MeldungNichtGeoeffnet(t / "index.~~htm"); }},
        TFehlerFall{"SeiteSchreibgeschuetzt", false,
                    [](const TTempOrdner& t) {
                        Schreiben(t / "index.~htm", "x");
                        fs::permissions(t / "index.htm", fs::perms::owner_read,
                                        fs::perm_options::replace);
                    },
                    [](const TTempOrdner& t) { return MeldungNichtErstellt(t / "index.htm"); }},
        TFehlerFall{"VollePlatte", false,
                    [](const TTempOrdner& t) {
                        Schreiben(t / "index.~htm", GrosseKopie());
                        Schreiben(t / "index.htm", HtmlVon(GrosseKopie()));
                    },
                    [](const TTempOrdner&) { return std::string(MeldungSchreibfehler); },
                    VollePlatte},
        TFehlerFall{
            "VollePlatteAlle", true,
            [](const TTempOrdner& t) {
                Schreiben(t / "index.~htm", GrosseKopie());
                // Zwei Läufe; eine Seite gleich der neuesten Kopie wäre veraltet.
                Schreiben(t / "index.~~htm", HtmlVon(GrosseKopie()));
                Schreiben(t / "index.htm", CodiertVon(HtmlVon(GrosseKopie()), cdJavaScript));
            },
            [](const TTempOrdner&) { return std::string(MeldungSchreibfehler); }, VollePlatte}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// Nur was das Umwandeln geschrieben hat, wird zurückgesetzt: eine danach
// geänderte Seite bleibt mit ihren Kopien, auch mit alle; erzwungen kommt das
// Original zurück, und die geänderte Seite steht als Kopie daneben.
TEST(ZuruecksetzenGeaendert, NeuereArbeitGehtNichtVerloren) {
    for (const bool alle : {false, true}) {
        TTempOrdner tmp;
        const std::string seite = tmp / "index.htm";
        Schreiben(seite, "<p>Original</p>\n");
        DateiKonvertieren(seite, true, TCodierOptionen{});
        if (alle) {
            TDateiRegeln erneut;
            erneut.Erneut = true;
            TCodierOptionen html;
            html.Codierung = cdHTML;
            SeiteUmwandeln(OrtVonPfad(seite), html, erneut);
        }
        const std::string geaendert = "<p>Neu geschrieben</p>\n";
        Schreiben(seite, geaendert);
        const auto vorher = Stand(tmp.Pfad());

        try {
            DateiZuruecksetzen(seite, alle);
            ADD_FAILURE() << "kein Fehler";
        } catch (const EDateiPfadFehler& e) {
            EXPECT_EQ(std::string(e.what()), MeldungNachUmwandelnGeaendert(seite));
        }
        EXPECT_EQ(Stand(tmp.Pfad()), vorher);

        const TZuruecksetzen z = DateiZuruecksetzen(seite, alle, false, true);
        EXPECT_EQ(z.Gesichert, tmp / "index.~htm");
        EXPECT_EQ(Lesen(seite), "<p>Original</p>\n");
        EXPECT_EQ(Lesen(tmp / "index.~htm"), geaendert);
        EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"index.htm", "index.~htm"}));
    }
}

// Eine Kopie, die selbst kein Ergebnis der vorigen ist (die Seite wurde
// zwischen zwei Läufen geändert), hält alle an: sonst ginge die Änderung mit
// der Reihe verloren.
TEST(ZuruecksetzenGeaendert, ReiheMitAenderungHaeltAlleAn) {
    TTempOrdner tmp;
    const std::string seite = tmp / "index.htm";
    Schreiben(tmp / "index.~htm", "<p>Original</p>\n");
    Schreiben(tmp / "index.~~htm", "<p>von Hand</p>\n");
    Schreiben(seite, "<p>&#118;&#111;&#110; &#72;&#97;&#110;&#100;</p>\r\n");
    const auto vorher = Stand(tmp.Pfad());
    try {
        DateiZuruecksetzen(seite, true);
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_EQ(std::string(e.what()), MeldungNachUmwandelnGeaendert(tmp / "index.~~htm"));
    }
    EXPECT_EQ(Stand(tmp.Pfad()), vorher);
    // Nur die letzte Generation ist ein Ergebnis ihrer Kopie.
    EXPECT_EQ(DateiZuruecksetzen(seite, false).Quelle, tmp / "index.~~htm");
    EXPECT_EQ(Lesen(seite), "<p>von Hand</p>\n");
}

// Eine Kopie, die der Seite gleicht, stammt von einem Lauf, der zwischen Kopie
// und Ersetzen endete (oder einem Zurücksetzen zwischen Ersetzen und
// Entfernen): die Seite ist nicht umgewandelt. Der nächste Lauf entfernt die
// veraltete Kopie (samt bloßen Ergebnissen über ihr), statt abzuweisen oder
// eine Generation anzuhängen.
TEST(VeralteteKopie, NaechsterLaufRaeumtAuf) {
    struct TFall {
        const char* name;
        std::vector<std::string> kopien; // Inhalte, älteste zuerst
        bool zuruecksetzen;
        bool alle;
        std::set<std::string> danach;
    };
    const std::string original = "<p>Original</p>\r\n";
    const std::string codiert = HtmlVon(original);
    const std::vector<TFall> faelle = {
        {"UmwandelnNachAbbruch", {original}, false, false, {"index.htm", "index.~htm"}},
        {"ZurueckNachAbbruch", {original}, true, false, {"index.htm"}},
        {"AlleNachAbbruch", {original}, true, true, {"index.htm"}},
        // Ein abgebrochenes Zurücksetzen mit alle: die Seite ist schon das Original.
        {"AlleHalbZurueck", {original, codiert}, true, true, {"index.htm"}},
    };
    for (const TFall& fall : faelle) {
        TTempOrdner tmp;
        const TKopieNamen namen("index.htm");
        for (std::size_t i = 0; i < fall.kopien.size(); ++i)
            Schreiben(tmp / namen.Name(i + 1), fall.kopien[i]);
        Schreiben(tmp / "index.htm", original);
        if (fall.zuruecksetzen) {
            const TZuruecksetzen z = DateiZuruecksetzen(tmp / "index.htm", fall.alle);
            EXPECT_EQ(z.Quelle, "") << fall.name;
            EXPECT_EQ(z.Veraltet.size(), fall.kopien.size()) << fall.name;
            EXPECT_EQ(Lesen(tmp / "index.htm"), original) << fall.name;
        } else {
            const TUmgewandelt u = DateiKonvertieren(tmp / "index.htm", true, TCodierOptionen{});
            EXPECT_EQ(u.Veraltet, std::vector<std::string>{tmp / "index.~htm"}) << fall.name;
            EXPECT_EQ(Lesen(tmp / "index.~htm"), original) << fall.name;
        }
        EXPECT_EQ(Eintraege(tmp.Pfad()), fall.danach) << fall.name;
    }
}

// Veraltet ist nur, worüber bloße Ergebnisse stehen: eine Änderung von Hand über
// der gleichen Kopie hält das Zurücksetzen an, wie ohne sie.
TEST(VeralteteKopie, AenderungDarueberBleibt) {
    TTempOrdner tmp;
    Schreiben(tmp / "index.~htm", "<p>a</p>\r\n");
    Schreiben(tmp / "index.~~htm", "<p>von Hand</p>\r\n");
    Schreiben(tmp / "index.htm", "<p>a</p>\r\n");
    const auto vorher = Stand(tmp.Pfad());
    try {
        DateiZuruecksetzen(tmp / "index.htm", true);
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiGeaendert&) {
    }
    EXPECT_EQ(Stand(tmp.Pfad()), vorher);
}

} // namespace
