// Fehlerfälle auf echten Dateien: jeweils die Meldung, und dass nichts verloren
// geht. Die Aktion läuft ohne Sonderrechte in einem Kindprozess (auch unter root).
#include "dateien/dateien.h"

#include "hilfen.h"

#include <csignal>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testhilfen::Eintraege;
using testhilfen::ImKindprozess;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::TTempOrdner;

namespace {

const std::string Original = "<p>Hallo</p>\n<p>Welt</p>";
const std::string OriginalZeilen = "<p>Hallo</p>\r\n<p>Welt</p>\r\n";

TCodierOptionen HtmlModus() {
    TCodierOptionen optionen;
    optionen.Codierung = cdHTML;
    return optionen;
}

// Mode 0500 replaces the old one: reading stays possible, and the execute bit keeps a directory
// enterable when this is applied to the folder itself.
void NurLesbar(const std::string& pfad) {
    fs::permissions(pfad, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
}

struct TFehlerFall {
    const char* name;
    bool sicherung;
    // Richtet den Ordner ein; index.htm mit dem Inhalt liegt schon darin.
    std::function<void(const TTempOrdner&)> vorbereiten;
    // A function, because the message depends on the path of the temporary folder, which exists
    // only when the test runs.
    std::function<std::string(const TTempOrdner&)> meldung;
    // The complete listing, so a leftover temporary file fails the test as well.
    std::set<std::string> eintraegeDanach;
    std::string inhalt = Original;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const TFehlerFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

class FehlerBeimKonvertieren : public testing::TestWithParam<TFehlerFall> {};

TEST_P(FehlerBeimKonvertieren, MeldungUndNichtsGehtVerloren) {
    const TFehlerFall& fall = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "index.htm", fall.inhalt);
    fall.vorbereiten(tmp);
    // Taken after the setup and before the run: where the setup removed the page or put a folder
    // in its place, there is no content to compare.
    const bool warDatei = fs::is_regular_file(tmp / "index.htm");

    const auto meldung = ImKindprozess(
        tmp.Pfad(), [&] { DateiKonvertieren(tmp / "index.htm", fall.sicherung, HtmlModus()); });

    // An empty optional is unequal to any string, so an action that unexpectedly succeeds fails
    // here.
    EXPECT_EQ(meldung, fall.meldung(tmp));
    EXPECT_EQ(Eintraege(tmp.Pfad()), fall.eintraegeDanach);
    if (warDatei) {
        // Zum Vergleichen wieder lesbar machen (ohne root nötig).
        fs::permissions(tmp / "index.htm", fs::perms::owner_read, fs::perm_options::add);
        EXPECT_EQ(Lesen(tmp / "index.htm"), fall.inhalt);
    }
    // False when the setup made a folder with the name of the copy.
    if (fs::is_regular_file(tmp / "index.~htm")) {
        EXPECT_EQ(Lesen(tmp / "index.~htm"), fall.inhalt);
    }
}

const auto KeineVorbereitung = [](const TTempOrdner&) {};
const auto NichtGeoeffnet = [](const TTempOrdner& t) {
    return MeldungNichtGeoeffnet(t / "index.htm");
};
const auto NichtErstellt = [](const TTempOrdner& t) {
    return MeldungNichtErstellt(t / "index.htm");
};
const auto KopieNichtErstellt = [](const TTempOrdner& t) {
    return MeldungNichtErstellt(t / "index.~htm");
};
const auto NulByte = [](const TTempOrdner& t) { return MeldungNulByte(t / "index.htm"); };

const std::set<std::string> NurDatei{"index.htm"};
const std::set<std::string> DateiUndKopie{"index.htm", "index.~htm"};

// With a backup, the read-only folder already fails at the copy, without one at the page itself,
// hence the different paths in the message. Names are compared, not kinds, so a folder called
// index.htm also matches NurDatei. The UTF-16 text passes its length of 8, because built from the
// literal alone it would end after 3 bytes, at the first NUL.
INSTANTIATE_TEST_SUITE_P(
    Dateifehler, FehlerBeimKonvertieren,
    testing::Values(
        TFehlerFall{"Unlesbar", true,
                    [](const TTempOrdner& t) {
                        fs::permissions(t / "index.htm", fs::perms::none,
                                        fs::perm_options::replace);
                    },
                    NichtGeoeffnet, NurDatei},
        TFehlerFall{"Fehlt",
                    true,
                    [](const TTempOrdner& t) { fs::remove(t / "index.htm"); },
                    NichtGeoeffnet,
                    {}},
        TFehlerFall{"IstOrdner", true,
                    [](const TTempOrdner& t) {
                        fs::remove(t / "index.htm");
                        fs::create_directory(t / "index.htm");
                    },
                    NichtGeoeffnet, NurDatei},
        // Die Sicherung ist schon geschrieben, wenn das Umschreiben scheitert.
        TFehlerFall{"SchreibgeschuetztMitSicherung", true,
                    [](const TTempOrdner& t) { NurLesbar(t / "index.htm"); }, NichtErstellt,
                    DateiUndKopie},
        TFehlerFall{"SchreibgeschuetztOhneSicherung", false,
                    [](const TTempOrdner& t) { NurLesbar(t / "index.htm"); }, NichtErstellt,
                    NurDatei},
        TFehlerFall{"OrdnerNichtBeschreibbarMitSicherung", true,
                    [](const TTempOrdner& t) { NurLesbar(t.Pfad()); }, KopieNichtErstellt,
                    NurDatei},
        TFehlerFall{"OrdnerNichtBeschreibbarOhneSicherung", false,
                    [](const TTempOrdner& t) { NurLesbar(t.Pfad()); }, NichtErstellt, NurDatei},
        TFehlerFall{"OrdnerMitNamenDerKopie", true,
                    [](const TTempOrdner& t) { fs::create_directory(t / "index.~htm"); },
                    KopieNichtErstellt, DateiUndKopie},
        TFehlerFall{"Utf16", true, KeineVorbereitung, NulByte, NurDatei,
                    std::string("\xFF\xFE<\0p\0>\0", 8)},
        TFehlerFall{"NulAmEnde", true, KeineVorbereitung, NulByte, NurDatei,
                    Original + std::string(1, '\0')}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs in the test process itself, since the pipe of ImKindprozess carries only the text of an
// exception, while this checks its type and Pfad() too.
TEST(FehlerBeimKonvertieren, FehlerNenntDenPfad) {
    TTempOrdner tmp;
    const std::string utf16("\xFF\xFE<\0p\0>\0\r\0\n\0", 12);
    Schreiben(tmp / "index.htm", utf16);
    try {
        DateiKonvertieren(tmp / "index.htm", true, HtmlModus());
        // Not fatal, so the checks of content and listing after the catch still run.
        ADD_FAILURE() << "kein Fehler";
    } catch (const EDateiPfadFehler& e) {
        EXPECT_EQ(e.what(), MeldungNulByte(tmp / "index.htm"));
        EXPECT_EQ(e.Pfad(), tmp / "index.htm");
    }
    EXPECT_EQ(Lesen(tmp / "index.htm"), utf16);
    EXPECT_EQ(Eintraege(tmp.Pfad()), NurDatei);
}

// Schreiben, das mittendrin abbricht: eine Dateigrößen-Grenze lässt write nach
// einigen Bytes mit EFBIG scheitern, wie eine volle Platte.
struct TAbbruchFall {
    const char* name;
    rlim_t grenze;
    bool sicherung;
    std::set<std::string> eintraegeDanach;
};

void PrintTo(const TAbbruchFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// Etwa 2 KB; die HTML-Codierung macht daraus mehr als 8 KB.
std::string ZweiKBSeite() {
    std::string seite;
    // 19 bytes per pass, 1900 in all: more than the limit of 1000, less than 4096.
    for (int i = 0; i < 100; ++i)
        seite += "<p>Hallo Welt</p>\r\n";
    return seite;
}

class SchreibenBrichtAb : public testing::TestWithParam<TAbbruchFall> {};

TEST_P(SchreibenBrichtAb, OriginalBleibtUndKeineTemporaereDatei) {
    const TAbbruchFall& fall = GetParam();
    TTempOrdner tmp;
    const std::string seite = ZweiKBSeite();
    Schreiben(tmp / "index.htm", seite);

    const auto meldung = ImKindprozess(
        tmp.Pfad(), [&] { DateiKonvertieren(tmp / "index.htm", fall.sicherung, HtmlModus()); },
        [&] {
            // Ignored, the signal no longer ends the process, and write returns an error that can
            // be reported.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit grenze{fall.grenze, fall.grenze};
            // A failure becomes the message of the child and so breaks the comparison below,
            // rather than letting the test run without a limit.
            if (::setrlimit(RLIMIT_FSIZE, &grenze) != 0) throw std::runtime_error("setrlimit");
        });

    EXPECT_EQ(meldung, std::string(MeldungSchreibfehler));
    EXPECT_EQ(Lesen(tmp / "index.htm"), seite);
    EXPECT_EQ(Eintraege(tmp.Pfad()), fall.eintraegeDanach);
    if (fall.eintraegeDanach.contains("index.~htm")) {
        EXPECT_EQ(Lesen(tmp / "index.~htm"), seite);
    }
}

// An exact backup has 1900 bytes and fits under 4096, so there the result breaks off: its 900
// letters become numeric references of at least five bytes, 4500 or more. At 1000 the backup
// itself does not fit. The sets used here must be defined above, as globals of one source file are
// initialised in order.
const auto Abbrueche =
    testing::Values(TAbbruchFall{"BeimErgebnis", 4096, true, DateiUndKopie},
                    TAbbruchFall{"BeimErgebnisOhneSicherung", 4096, false, NurDatei},
                    // Eine halbe Sicherung wird wieder entfernt.
                    TAbbruchFall{"BeiDerSicherung", 1000, true, NurDatei});
const auto AbbruchName = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Abbruch, SchreibenBrichtAb, Abbrueche, AbbruchName);

// Endet der Prozess mitten im Schreiben, hier durch SIGXFSZ an der
// Dateigrößen-Grenze, bleibt weder eine halbe Sicherung noch eine temporäre
// Datei zurück.
class ProzessEndetBeimSchreiben : public testing::TestWithParam<TAbbruchFall> {};

// Forks directly, because ImKindprozess treats a child killed by a signal as its own failure and
// throws.
TEST_P(ProzessEndetBeimSchreiben, NichtsHalbesBleibtZurueck) {
    const TAbbruchFall& fall = GetParam();
    TTempOrdner tmp;
    const std::string seite = ZweiKBSeite();
    Schreiben(tmp / "index.htm", seite);

    const pid_t kind = ::fork();
    ASSERT_GE(kind, 0);
    if (kind == 0) {
        // SIGXFSZ dumps core by default; a size of 0 prevents the file.
        const rlimit keinKern{0, 0};
        const rlimit grenze{fall.grenze, fall.grenze};
        ::setrlimit(RLIMIT_CORE, &keinKern);
        ::setrlimit(RLIMIT_FSIZE, &grenze);
        // An ignored signal stays ignored across fork, so the default is set explicitly.
        std::signal(SIGXFSZ, SIG_DFL);
        // An error thrown here leads to the normal exit below, which the parent recognises as a
        // missing signal. Leaving with _exit also keeps the folder, which the parent still has to
        // inspect.
        try {
            DateiKonvertieren(tmp / "index.htm", fall.sicherung, HtmlModus());
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(kind, &status, 0), kind);

    // Fatal, because WTERMSIG has a meaning only for a child ended by a signal.
    ASSERT_TRUE(WIFSIGNALED(status)) << "Kindprozess lief zu Ende";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Lesen(tmp / "index.htm"), seite);
    EXPECT_EQ(Eintraege(tmp.Pfad()), fall.eintraegeDanach);
    if (fall.eintraegeDanach.contains("index.~htm")) {
        EXPECT_EQ(Lesen(tmp / "index.~htm"), seite);
    }
}

// Same limits and expected listings as above: whether write fails or the process dies, the folder
// must look alike.
INSTANTIATE_TEST_SUITE_P(Abbruch, ProzessEndetBeimSchreiben, Abbrueche, AbbruchName);

} // namespace
