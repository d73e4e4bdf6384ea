/*
 * Checks how SicherungskopieName picks the name of a backup copy: a tilde goes in front of the
 * last extension, and another one is added for as long as a file of that name is already there. A
 * table of cases feeds one parameterised test, which builds each situation in its own temporary
 * folder, asks for the name and compares the folder listing before and after. Two separate tests
 * cover symbolic links, which the table has no field for.
 */
#include "dateien/dateien.h"

#include "hilfen.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <vector>

namespace fs = std::filesystem;
using testhilfen::TTempOrdner;

namespace {

struct TNamensFall {
    const char* name; // für die Testausgabe
    std::string pfad; // relativ zum Testordner
    // Files that exist before the call. The page in pfad is not among them, so the name has to
    // come from the path and these neighbours alone.
    std::vector<std::string> dateien;
    std::vector<std::string> ordner;
    std::string kopie;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// TNamensFall.
void PrintTo(const TNamensFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class SicherungskopieNamen : public testing::TestWithParam<TNamensFall> {};

TEST_P(SicherungskopieNamen, TildeVorDerEndung) {
    const TNamensFall& fall = GetParam();
    TTempOrdner tmp;
    fs::create_directories(fs::path(tmp / fall.pfad).parent_path());
    for (const auto& o : fall.ordner)
        fs::create_directories(tmp / o);
    for (const auto& d : fall.dateien)
        testhilfen::Schreiben(tmp / d, "alt");
    // Taken after the setup, so that a difference later can only come from the call.
    const auto vorher = testhilfen::Eintraege(fs::path(tmp / fall.pfad).parent_path());

    EXPECT_EQ(SicherungskopieName(tmp / fall.pfad), tmp / fall.kopie);
    // Nur eine Frage an das Dateisystem: es entsteht nichts.
    EXPECT_EQ(testhilfen::Eintraege(fs::path(tmp / fall.pfad).parent_path()), vorher);
}

// Only a dot in the file name itself counts: Web.alt/LIESMICH has no extension and gets ".~" at
// the end. The last field becomes part of the test name, so each name must be unique and free of
// special characters.
INSTANTIATE_TEST_SUITE_P(
    Namensregel, SicherungskopieNamen,
    testing::Values(
        TNamensFall{"Htm", "Web/index.htm", {}, {}, "Web/index.~htm"},
        TNamensFall{"HtmVorhanden", "Web/index.htm", {"Web/index.~htm"}, {}, "Web/index.~~htm"},
        TNamensFall{"HtmZweiVorhanden",
                    "Web/index.htm",
                    {"Web/index.~htm", "Web/index.~~htm"},
                    {},
                    "Web/index.~~~htm"},
        TNamensFall{"GrossBleibt", "Web/Seite.HTML", {}, {}, "Web/Seite.~HTML"},
        TNamensFall{
            "GrossVorhanden", "Web/Seite.HTML", {"Web/Seite.~HTML"}, {}, "Web/Seite.~~HTML"},
        TNamensFall{"ZweiPunkte", "Web/archiv.tar.htm", {}, {}, "Web/archiv.tar.~htm"},
        TNamensFall{"ZweiPunkteVorhanden",
                    "Web/archiv.tar.htm",
                    {"Web/archiv.tar.~htm"},
                    {},
                    "Web/archiv.tar.~~htm"},
        TNamensFall{"OhneEndung", "Web/LIESMICH", {}, {}, "Web/LIESMICH.~"},
        TNamensFall{
            "OhneEndungVorhanden", "Web/LIESMICH", {"Web/LIESMICH.~"}, {}, "Web/LIESMICH.~~"},
        TNamensFall{"PunktImOrdner", "Web.alt/LIESMICH", {}, {}, "Web.alt/LIESMICH.~"},
        TNamensFall{"PunktImOrdnerVorhanden",
                    "Web.alt/LIESMICH",
                    {"Web.alt/LIESMICH.~"},
                    {},
                    "Web.alt/LIESMICH.~~"},
        TNamensFall{"PunktAmEnde", "Web/datei.", {}, {}, "Web/datei.~"},
        TNamensFall{"NurEndung", "Web/.htaccess", {}, {}, "Web/.~htaccess"},
        // Unter Linux sind "\" und ":" gewöhnliche Zeichen eines Dateinamens.
        TNamensFall{"BackslashImNamen", "Web/a\\b.htm", {}, {}, "Web/a\\b.~htm"},
        TNamensFall{"BackslashInEndung", "Web/x.a\\b", {}, {}, "Web/x.~a\\b"},
        TNamensFall{"DoppelpunktInEndung", "Web/x.c:d", {}, {}, "Web/x.~c:d"},
        // Ein Ordner zählt nicht als vorhandene Datei.
        TNamensFall{"OrdnerDesNamens", "Web/index.htm", {}, {"Web/index.~htm"}, "Web/index.~htm"},
        TNamensFall{"OrdnerNachDatei",
                    "Web/index.htm",
                    {"Web/index.~htm"},
                    {"Web/index.~~htm"},
                    "Web/index.~~htm"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SicherungskopieName, LinkInsLeereZaehltAlsVorhanden) {
    // Sonst schriebe die Kopie durch den Link eine Datei an ganz anderer Stelle.
    TTempOrdner tmp;
    // The target is never created. A check that follows the link would find nothing and return
    // index.~htm.
    fs::create_symlink(tmp / "nirgends", tmp / "index.~htm");
    EXPECT_EQ(SicherungskopieName(tmp / "index.htm"), tmp / "index.~~htm");
}

TEST(SicherungskopieName, LinkAufOrdnerZaehltAlsOrdner) {
    TTempOrdner tmp;
    // Must exist before the call, otherwise the link would dangle and count as present, as in the
    // test above.
    fs::create_directory(tmp / "ziel");
    fs::create_directory_symlink(tmp / "ziel", tmp / "index.~htm");
    EXPECT_EQ(SicherungskopieName(tmp / "index.htm"), tmp / "index.~htm");
}

} // namespace
