// Eingaben und Fehler, bei denen das Programm nichts schreibt und mit Exit 1
// endet: NUL-Bytes auf der Standardeingabe, ein Ergebnis mit NUL-Byte, ein
// verfälschtes Ergebnis und Ausnahmen, die niemand erwartet.
#include "codierung/pruefung.h"
#include "codierung/textmodell.h"
#include "dateien/dateien.h"
#include "hilfen.h"
#include "lauf.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>
#include <system_error>

using testhilfen::Eintraege;
using testhilfen::Lesen;
using testhilfen::Schreiben;
using testhilfen::Starten;
using testhilfen::StartenMitCodierer;
using testhilfen::TTempOrdner;

namespace {

// Content of aus.htm before each run; finding it again afterwards shows that the target of -o was
// not touched.
const std::string Vorhanden = "<p>vorhanden</p>";

// Im Ordner liegen a.htm und aus.htm; nach dem Lauf müssen beide unverändert
// und allein dort sein.
struct TAbweisFall {
    // Also becomes part of the test name, so it may hold only letters, digits and underscores and
    // must be unique within its table.
    const char* name;
    std::vector<std::string> argumente;
    // May hold NUL bytes, which is why some rows pass the length to the std::string constructor.
    std::string eingabe;
    // Ohne Codierer läuft das gebaute Programm.
    TCodierer codierer;
    // Standardfehler; %O steht für den Ordner.
    std::string fehler;
};

void PrintTo(const TAbweisFall& fall, std::ostream* aus) {
    *aus << fall.name;
}

// Puts the folder into the expected text: with /tmp/x, %O/a.htm becomes /tmp/x/a.htm. The search
// starts at the front again after each replacement, so ordner must not contain %O itself.
std::string Ersetzen(std::string text, const std::string& ordner) {
    for (auto p = text.find("%O"); p != std::string::npos; p = text.find("%O"))
        text.replace(p, 2, ordner);
    return text;
}

class Abweisen : public testing::TestWithParam<TAbweisFall> {};

TEST_P(Abweisen, NichtsGeschriebenExit1) {
    const TAbweisFall& fall = GetParam();
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "<p>kaputt</p>");
    Schreiben(tmp / "aus.htm", Vorhanden);

    // An encoder from the table runs through Hauptprogramm in a forked copy of this process;
    // nullptr starts the built program.
    const auto lauf =
        fall.codierer ? StartenMitCodierer(fall.codierer, fall.argumente, fall.eingabe, tmp.Pfad())
                      : Starten(fall.argumente, fall.eingabe, tmp.Pfad());

    EXPECT_EQ(lauf.exitCode, 1);
    EXPECT_EQ(lauf.ausgabe, "");
    EXPECT_EQ(lauf.fehler, Ersetzen(fall.fehler, tmp.Pfad().string()));
    EXPECT_EQ(Lesen(tmp / "a.htm"), "<p>kaputt</p>");
    EXPECT_EQ(Lesen(tmp / "aus.htm"), Vorhanden);
    // The listing also reveals leftovers, such as a temporary file or a backup that a refused run
    // did not remove.
    EXPECT_EQ(Eintraege(tmp.Pfad()), (std::set<std::string>{"a.htm", "aus.htm"}));
}

const std::string NulAufStandardeingabe =
    "seitenmantel-cli: Standardeingabe enthält ein NUL-Byte (UTF-16 oder Binärdatei) und wird "
    "nicht umgewandelt\n";
// The mark FF FE, then a p tag and a line end as little-endian UTF-16, two bytes per character.
// Without the length 12 the string would stop at the first NUL, after three bytes.
const std::string Utf16("\xFF\xFE<\0p\0>\0\r\0\n\0", 12);

INSTANTIATE_TEST_SUITE_P(
    NulAufStandardeingabe, Abweisen,
    testing::Values(
        TAbweisFall{
            "Filter", {"-m", "html"}, std::string("a\0b", 3), nullptr, NulAufStandardeingabe},
        TAbweisFall{"FilterUtf16", {}, Utf16, nullptr, NulAufStandardeingabe},
        TAbweisFall{
            "Ausgabe", {"-o", "aus.htm"}, std::string("a\0b", 3), nullptr, NulAufStandardeingabe},
        TAbweisFall{"AusgabeUtf16",
                    {"-m", "js2", "-o", "aus.htm", "-"},
                    Utf16,
                    nullptr,
                    NulAufStandardeingabe}),
    [](const auto& info) { return std::string(info.param.name); });

// Wie ein Überlauf in einem Codierer: ein NUL mitten im Ergebnis.
std::string NulImErgebnis(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    std::string ergebnis = SeiteCodieren(text, optionen, erwartung);
    // The position is valid even for an empty result; 10 bytes become 11 with the NUL at index 5.
    ergebnis.insert(ergebnis.size() / 2, 1, '\0');
    return ergebnis;
}

// The NUL is reported as a write error, not as a failed check. The count line appears in the rows
// that name an input file and is missing where only standard input is read. a.htm is reported with
// its folder, the target of -o as it was typed.
INSTANTIATE_TEST_SUITE_P(
    NulImErgebnis, Abweisen,
    testing::Values(
        TAbweisFall{"AnOrtUndStelle",
                    {"a.htm"},
                    "",
                    NulImErgebnis,
                    "seitenmantel-cli: Stream-Write-Fehler (%O/a.htm)\n0 Dateien umgewandelt\n"},
        // Mit der Standardeingabe dazwischen wird Datei für Datei umgewandelt;
        // nach dem Fehler geht es weiter, und jeder Fehler steht am Ende.
        TAbweisFall{"AnOrtUndStelleEinzeln",
                    {"--keine-sicherung", "a.htm", "-"},
                    "x",
                    NulImErgebnis,
                    "seitenmantel-cli: Stream-Write-Fehler (%O/a.htm)\nseitenmantel-cli: "
                    "Stream-Write-Fehler (Standardausgabe)\n0 Dateien umgewandelt\n"},
        TAbweisFall{"AusDateiNachAusgabe",
                    {"-o", "aus.htm", "a.htm"},
                    "",
                    NulImErgebnis,
                    "seitenmantel-cli: Stream-Write-Fehler (aus.htm)\n0 Dateien umgewandelt\n"},
        TAbweisFall{"AusStandardeingabeNachAusgabe",
                    {"-o", "aus.htm"},
                    "<p>x</p>",
                    NulImErgebnis,
                    "seitenmantel-cli: Stream-Write-Fehler (aus.htm)\n"},
        TAbweisFall{"Filter",
                    {},
                    "<p>x</p>",
                    NulImErgebnis,
                    "seitenmantel-cli: Stream-Write-Fehler (Standardausgabe)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Ein Byte in der Mitte des Ergebnisses verfälscht: die Prüfung hält es auf.
std::string Verfaelscht(std::string_view text, TCodierOptionen optionen, TErwartung& erwartung) {
    std::string ergebnis = SeiteCodieren(text, optionen, erwartung);
    // Flipping the lowest bit always changes the byte and keeps the length: the letter a, 0x61,
    // becomes 0x60. The result must not be empty, since there would be no byte to change.
    ergebnis[ergebnis.size() / 2] = static_cast<char>(ergebnis[ergebnis.size() / 2] ^ 1);
    return ergebnis;
}
// Lets the test compute the same wrong result itself. Where Verfaelscht is passed as an encoder,
// the type TCodierer selects the overload with three parameters.
std::string Verfaelscht(std::string_view text, TCodierOptionen optionen) {
    TErwartung erwartung;
    return Verfaelscht(text, optionen, erwartung);
}

// Was die Prüfung am verfälschten Ergebnis für text findet.
std::string Grund(const std::string& text) {
    // Uses default options, so the reason matches only runs whose arguments leave the encoding
    // options alone. Computing it here keeps the wording of the check out of the tables.
    const TCodierOptionen optionen;
    return CodierungPruefen(text, optionen, Verfaelscht(text, optionen));
}

std::string PruefungDatei(const std::string& datei) {
    // The test writes a.htm without a line end, yet the reason is computed with \r\n: the text of
    // a file is expected to reach the encoder with one. The longer text can shift the middle and
    // so the altered byte. For standard input nothing is added.
    return "seitenmantel-cli: Datei %O/" + datei + ": Prüfung des Ergebnisses fehlgeschlagen (" +
           Grund("<p>kaputt</p>\r\n") + "); die Datei bleibt unverändert\n";
}

const std::string PruefungStandardeingabe =
    "seitenmantel-cli: Standardeingabe: Prüfung des Ergebnisses fehlgeschlagen (" +
    Grund("<p>x</p>") + "); nichts geschrieben\n";

// Files are checked without any option, even in a trial run, whereas both rows with standard input
// ask for it with --pruefen.
INSTANTIATE_TEST_SUITE_P(
    Verfaelscht, Abweisen,
    testing::Values(
        TAbweisFall{"AnOrtUndStelle",
                    {"a.htm"},
                    "",
                    Verfaelscht,
                    PruefungDatei("a.htm") + "0 Dateien umgewandelt\n"},
        TAbweisFall{"Probelauf",
                    {"--probelauf", "a.htm"},
                    "",
                    Verfaelscht,
                    PruefungDatei("a.htm") +
                        "Probelauf: 0 Dateien würden umgewandelt, nichts geschrieben\n"},
        TAbweisFall{"AusDateiNachAusgabe",
                    {"-o", "aus.htm", "a.htm"},
                    "",
                    Verfaelscht,
                    "seitenmantel-cli: Datei aus.htm: Prüfung des Ergebnisses fehlgeschlagen (" +
                        Grund("<p>kaputt</p>\r\n") +
                        "); die Datei bleibt unverändert\n0 Dateien umgewandelt\n"},
        TAbweisFall{
            "FilterMitPruefen", {"--pruefen"}, "<p>x</p>", Verfaelscht, PruefungStandardeingabe},
        TAbweisFall{"StandardeingabeNachAusgabeMitPruefen",
                    {"--pruefen", "-o", "aus.htm"},
                    "<p>x</p>",
                    Verfaelscht,
                    PruefungStandardeingabe}),
    [](const auto& info) { return std::string(info.param.name); });

// Ohne Prüfung geht das verfälschte Ergebnis durch: erst sie hält es oben auf.
TEST(Verfaelscht, OhnePruefungGeschrieben) {
    TTempOrdner tmp;
    Schreiben(tmp / "a.htm", "<p>kaputt</p>\r\n");
    const auto datei =
        StartenMitCodierer(Verfaelscht, {"--ohne-pruefung", "a.htm"}, "", tmp.Pfad());
    EXPECT_EQ(datei.exitCode, 0);
    std::string erwartet = Verfaelscht("<p>kaputt</p>\r\n", TCodierOptionen{});
    // The file is expected with normalised line ends; the filter output below is compared without
    // this step.
    ZeilenNormalisieren(erwartet);
    EXPECT_EQ(Lesen(tmp / "a.htm"), erwartet);

    // Without --pruefen the filter passes the altered result on and still ends with 0.
    const auto filter = StartenMitCodierer(Verfaelscht, {}, "<p>x</p>", tmp.Pfad());
    EXPECT_EQ(filter.exitCode, 0);
    EXPECT_EQ(filter.ausgabe, Verfaelscht("<p>x</p>", TCodierOptionen{}));
}

std::string Systemfehler(std::string_view, TCodierOptionen, TErwartung&) {
    // Thrown inside the child process, so Hauptprogramm has to catch it; the test sees only the
    // exit code and the message.
    throw std::system_error(EIO, std::generic_category(), "Test");
}

std::string Logikfehler(std::string_view, TCodierOptionen, TErwartung&) {
    throw std::logic_error("Test");
}

std::string Unbekannt(std::string_view, TCodierOptionen, TErwartung&) {
    // An int is no std::exception and has no what(), so the expected message carries no reason in
    // brackets.
    throw 42;
}

// what() joins Test with the system's own text for EIO, which can differ between platforms, so it
// is computed rather than written out.
const std::string Systemmeldung = std::system_error(EIO, std::generic_category(), "Test").what();

// With file arguments the count line still follows the message, so the exception must not end the
// run before the summary.
INSTANTIATE_TEST_SUITE_P(
    UnerwarteteAusnahme, Abweisen,
    testing::Values(
        TAbweisFall{"SystemErrorImFilter",
                    {},
                    "x",
                    Systemfehler,
                    "seitenmantel-cli: unerwarteter Fehler (" + Systemmeldung + ")\n"},
        TAbweisFall{"SystemErrorBeiDateien",
                    {"a.htm"},
                    "",
                    Systemfehler,
                    "seitenmantel-cli: unerwarteter Fehler (" + Systemmeldung +
                        ")\n0 Dateien umgewandelt\n"},
        TAbweisFall{"LogicError",
                    {"-o", "aus.htm", "a.htm"},
                    "",
                    Logikfehler,
                    "seitenmantel-cli: unerwarteter Fehler (Test)\n0 Dateien umgewandelt\n"},
        TAbweisFall{
            "KeineStdException", {}, "x", Unbekannt, "seitenmantel-cli: unerwarteter Fehler\n"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
